// The sign-in and sign-up page: one card that switches between the two modes in place. Signing
// in opens an e-mail session; signing up turns the guest into an e-mail account (or makes a new
// one) and leads to the verification page, or to the pending sign-up page when the address
// already waits for its confirmation. "Forgot password?" opens the reset dialog.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "screens/account/auth_mode.h"

namespace korvane {

class AppPrefsNotifier;
class AuthCard;
class AuthService;

// What the page asks of the navigator.
struct AuthNavigation {
  std::function<void(const QString&)> go;
  std::function<bool()> canPop;
  std::function<void()> pop;
};

class AuthScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCardMaxWidth = 500;
  static constexpr double kTopMargin = 72;
  static constexpr double kColumnAlignment = -0.12;

  AuthScreen(AuthMode mode, AuthService& auth, AppPrefsNotifier& prefs, AuthNavigation navigation,
             QWidget* parent = nullptr);

  AuthMode mode() const { return mode_; }
  bool busy() const { return busy_; }
  const std::optional<QString>& formMessage() const { return formMessage_; }
  const std::optional<QString>& emailMessage() const { return emailMessage_; }
  bool needsVerification() const { return needsVerification_; }
  AuthCard* card() const { return card_; }

  // The actions of the card's controls.
  void submit();
  void toggleMode();
  void resendVerification();
  void openForgotPassword();
  void back();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  struct Submission {
    AuthMode mode;
    QString email;
    QString password;
    std::optional<QString> name;
  };
  static QCoro::Task<void> runSubmit(QPointer<AuthScreen> self, AuthService* auth,
                                     AppPrefsNotifier* prefs, Submission submission);
  static QCoro::Task<void> runResend(QPointer<AuthScreen> self, AuthService* auth, QString email);
  // The state changes; each one shows itself on the card.
  void setBusy(bool busy);
  void setMessages(std::optional<QString> form, std::optional<QString> email,
                   bool needsVerification);
  void failSubmission(std::exception_ptr error);
  void refreshCard();

  AuthService* auth_;
  AppPrefsNotifier* prefs_;
  AuthNavigation navigation_;
  AuthMode mode_;
  bool busy_ = false;
  std::optional<QString> formMessage_;
  std::optional<QString> emailMessage_;
  bool needsVerification_ = false;
  AuthCard* card_ = nullptr;
};

}  // namespace korvane
