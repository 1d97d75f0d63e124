// The card of the sign-in and sign-up page, rebuilt from the page's state: title and subtitle
// of the mode, the fields (the name only when signing up), "Forgot password?" when signing in,
// the primary button with its busy look, the form message with "Resend link" while the e-mail
// waits for its confirmation, and the row that switches the mode.
#pragma once

#include <functional>
#include <optional>

#include "screens/account/auth_mode.h"
#include "screens/account/shadow_card.h"

class QLabel;

namespace korvane {

class BusyCta;
class FormField;
class GradientPrimaryCta;
class TextLink;

struct AuthCardActions {
  std::function<void()> submit;
  std::function<void()> toggle;
  std::function<void()> resend;
  std::function<void()> forgotPassword;
};

// What the card shows besides the fields' text.
struct AuthCardView {
  AuthMode mode = AuthMode::signIn;
  bool busy = false;
  bool needsVerification = false;
  std::optional<QString> formMessage;
  std::optional<QString> emailMessage;
  // Without one the card says so above the fields and its button is disabled.
  bool accountServer = true;
};

// "New here?" and "Create account", or "Already have an account?" and "Sign in".
class ModeToggleRow : public QWidget {
 public:
  ModeToggleRow(std::function<void()> toggle, QWidget* parent = nullptr);
  void setSignIn(bool signIn);

 private:
  QLabel* prompt_;
  TextLink* link_;
};

class AuthCard : public ShadowCard {
  Q_OBJECT

 public:
  explicit AuthCard(AuthCardActions actions, QWidget* parent = nullptr);

  void apply(const AuthCardView& view);

  FormField* nameField() const { return name_; }
  FormField* emailField() const { return email_; }
  FormField* passwordField() const { return password_; }
  BusyCta* submitButton() const { return submit_; }

 private:
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* noServer_;
  QWidget* noServerGap_;
  FormField* name_;
  QWidget* nameGap_;
  FormField* email_;
  FormField* password_;
  QWidget* forgotRow_;
  GradientPrimaryCta* cta_;
  BusyCta* submit_;
  QLabel* formMessage_;
  QWidget* resendRow_;
  ModeToggleRow* toggleRow_;
};

}  // namespace korvane
