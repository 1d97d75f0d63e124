// The sign-in form's password-reset dialog: asks for an e-mail address and requests a reset
// e-mail for it. Its answer never tells whether the address belongs to an account; only a
// request that never got through (no answer, or the server's rate limit) keeps it open.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include "screens/account/shadow_card.h"
#include "ui/overlay/modal.h"

namespace korvane {

class AuthService;
class BusyCta;
class FormField;
class OverlayHost;

class ForgotPasswordModal : public ShadowCard {
  Q_OBJECT

 public:
  static constexpr double kWidth = 400;
  static constexpr std::chrono::milliseconds kSentToastDuration{4000};

  ForgotPasswordModal(QString initialEmail, AuthService& auth, ModalContext<bool> context,
                      QWidget* parent = nullptr);

  bool sending() const { return sending_; }
  FormField* emailField() const { return email_; }
  BusyCta* sendButton() const { return sendButton_; }
  // Runs the "Send reset link" button's action.
  void send();

 private:
  static QCoro::Task<void> request(QPointer<ForgotPasswordModal> self, AuthService* auth,
                                   QString email, QPointer<OverlayHost> toasts);
  void setSending(bool sending);

  AuthService* auth_;
  ModalContext<bool> context_;
  FormField* email_;
  BusyCta* sendButton_;
  bool sending_ = false;
};

// Shows the dialog over the window of `context`, its field holding `initialEmail`; completes
// once it has closed.
QCoro::Task<void> showForgotPasswordModal(QWidget* context, AuthService& auth,
                                          QString initialEmail);

}  // namespace korvane
