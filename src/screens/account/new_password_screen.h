// The page where a user who followed a password-reset link sets a new password: two hidden
// fields with their eyes, their messages under them, and "Update password". The router holds
// every path here until the password is stored.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "screens/account/account_page.h"
#include "screens/account/shadow_card.h"

namespace korvane {

class AuthService;
class BusyCta;
class PasswordField;

class NewPasswordCard : public ShadowCard {
  Q_OBJECT

 public:
  explicit NewPasswordCard(std::function<void()> submit, QWidget* parent = nullptr);
  PasswordField* password() const { return password_; }
  PasswordField* confirmation() const { return confirmation_; }
  BusyCta* submitButton() const { return submit_; }

 private:
  PasswordField* password_;
  PasswordField* confirmation_;
  BusyCta* submit_;
};

class NewPasswordScreen : public QWidget {
  Q_OBJECT

 public:
  NewPasswordScreen(AuthService& auth, AccountGo go, QWidget* parent = nullptr);

  bool busy() const { return busy_; }
  NewPasswordCard* card() const { return card_; }

  // Shows the fields' messages; true when both are clear.
  bool validate();
  void submit();

 private:
  static QCoro::Task<void> runSubmit(QPointer<NewPasswordScreen> self, AuthService* auth,
                                     QString password);
  void setBusy(bool busy);

  AuthService* auth_;
  AccountGo go_;
  bool busy_ = false;
  NewPasswordCard* card_;
};

}  // namespace korvane
