// The "Signup in progress" page: the address already has a sign-up waiting for its link. It
// offers to resend the verification e-mail (with the cooldown), a password reset instead, a
// sign-up with another address, or signing in.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/notifier.h"
#include "screens/account/account_page.h"
#include "screens/account/shadow_card.h"

class QLabel;

namespace korvane {

class AuthService;
class BusyCta;
class OverlayHost;

struct RecoverCardActions {
  std::function<void()> resend;
  std::function<void()> reset;
  std::function<void()> otherEmail;
  std::function<void()> signIn;
};

class RecoverCard : public ShadowCard {
  Q_OBJECT

 public:
  explicit RecoverCard(RecoverCardActions actions, QWidget* parent = nullptr);
  // Without an account server the card says so under its text and both buttons are disabled.
  void apply(const std::optional<QString>& email, bool resending, int cooldownSecs,
             bool accountServer = true);
  BusyCta* resendButton() const { return resend_; }

 private:
  QLabel* body_;
  QLabel* noServer_;
  QWidget* noServerGap_;
  BusyCta* resend_;
  QWidget* reset_;
};

class RecoverScreen : public QWidget {
  Q_OBJECT

 public:
  RecoverScreen(AuthService& auth, AccountGo go, QWidget* parent = nullptr);

  bool resending() const { return resending_; }
  RecoverCard* card() const { return card_; }

  void resend();
  void resetPassword();

 private:
  static QCoro::Task<void> runResend(QPointer<RecoverScreen> self, AuthService* auth,
                                     QString email);
  static QCoro::Task<void> runReset(QPointer<RecoverScreen> self, AuthService* auth, QString email,
                                    AccountGo go, QPointer<OverlayHost> toasts);
  void rebuild();

  AuthService* auth_;
  AccountGo go_;
  bool resending_ = false;
  RecoverCard* card_;
  Subscription listening_;
};

}  // namespace korvane
