// The page that waits for the user to confirm a new account's e-mail address: a manual check
// for when the link opened in a browser, a resend with its cooldown, and a way back to a guest
// session. It follows every change of the account service.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/notifier.h"
#include "screens/account/account_page.h"
#include "screens/account/shadow_card.h"

class QLabel;

namespace korvane {

class AppPrefsNotifier;
class AuthService;
class BusyCta;
class OverlayHost;

struct VerifyCardView {
  std::optional<QString> email;
  bool checking = false;
  bool resending = false;
  int cooldownSecs = 0;
  // Without one the card says so under its text and both buttons are disabled.
  bool accountServer = true;
};

class VerifyCard : public ShadowCard {
  Q_OBJECT

 public:
  VerifyCard(std::function<void()> check, std::function<void()> resend,
             std::function<void()> cancel, QWidget* parent = nullptr);
  void apply(const VerifyCardView& view);
  BusyCta* checkButton() const { return check_; }
  BusyCta* resendButton() const { return resend_; }

 private:
  QLabel* body_;
  QLabel* noServer_;
  QWidget* noServerGap_;
  BusyCta* check_;
  BusyCta* resend_;
};

class VerifyScreen : public QWidget {
  Q_OBJECT

 public:
  VerifyScreen(AuthService& auth, AppPrefsNotifier& prefs, AccountGo go, QWidget* parent = nullptr);

  bool checking() const { return checking_; }
  bool resending() const { return resending_; }
  // The user's e-mail, else the one awaiting verification.
  std::optional<QString> email() const;
  VerifyCard* card() const { return card_; }

  void checkVerification();
  void resend();
  void signOut();

 private:
  static QCoro::Task<void> runCheck(QPointer<VerifyScreen> self, AuthService* auth,
                                    AppPrefsNotifier* prefs);
  static QCoro::Task<void> runResend(QPointer<VerifyScreen> self, AuthService* auth, QString email);
  static QCoro::Task<void> runSignOut(QPointer<VerifyScreen> self, AuthService* auth,
                                      AppPrefsNotifier* prefs, AccountGo go,
                                      QPointer<OverlayHost> toasts);
  void rebuild();

  AuthService* auth_;
  AppPrefsNotifier* prefs_;
  AccountGo go_;
  bool checking_ = false;
  bool resending_ = false;
  VerifyCard* card_;
  Subscription listening_;
};

}  // namespace korvane
