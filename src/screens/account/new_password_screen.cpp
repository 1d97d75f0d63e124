/*
 * Takes a new password typed twice and hands it to the account service. The card only holds the
 * widgets; the screen reads them in validate() and submit(), and both the card's button and Enter
 * in its last field call submit(). With a valid entry and an account server, busy_ is set and
 * runSubmit() awaits the update, then shows the service's message or goes to "/main".
 */
#include "screens/account/new_password_screen.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/task_helpers.h"
#include "screens/account/account_gap.h"
#include "screens/account/account_page.h"
#include "screens/account/account_text.h"
#include "screens/account/auth_messages.h"
#include "screens/account/password_field.h"
#include "services/auth_service.h"
#include "ui/overlay/k_toast.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/gradient_cta.h"

namespace korvane {

namespace {

constexpr double kRadius = 26;
constexpr double kPadding = 32;
constexpr double kButtonHeight = 42;
// The message in validate() spells this number out, so the two have to change together.
constexpr int kMinPasswordLength = 8;

}  // namespace

NewPasswordCard::NewPasswordCard(std::function<void()> submit, QWidget* parent)
    : ShadowCard(kRadius, kPadding, parent) {
  setObjectName("new_password_card");
  auto* title =
      accountText("new_password_title", tokens::kFamilyHeading, 24, 700, tokens::kInk, this);
  title->setText("Set new password");
  auto* body =
      accountText("new_password_body", tokens::kFamilyShell, 14, 400, tokens::kInkSecondary, this);
  body->setText("Choose a new password for your Korvane account.");
  // submit is copied here and moved into the button further down, so this use has to stay ahead of
  // that one.
  confirmation_ = new PasswordField("Confirm password", submit, this);
  confirmation_->setObjectName("new_password_confirm");
  password_ = new PasswordField(
      "New password", [this] { confirmation_->input()->setFocus(); }, this);
  password_->setObjectName("new_password_field");
  submit_ = new BusyCta(
      new GradientPrimaryCta(
          {.label = "Update password", .onPressed = std::move(submit), .height = kButtonHeight}),
      "Updating…", this);
  submit_->setObjectName("new_password_submit");

  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  column->addWidget(title);
  column->addWidget(accountGap(8));
  column->addWidget(body);
  column->addWidget(accountGap(24));
  column->addWidget(password_);
  column->addWidget(accountGap(12));
  column->addWidget(confirmation_);
  column->addWidget(accountGap(24));
  column->addWidget(submit_);
  // Qt's tab order follows creation, and the confirmation field was created first; without this
  // line Tab would reach it before the password.
  setTabOrder(password_->input(), confirmation_->input());
}

NewPasswordScreen::NewPasswordScreen(AuthService& auth, AccountGo go, QWidget* parent)
    : QWidget(parent), auth_(&auth), go_(std::move(go)) {
  setObjectName("new_password_screen");
  card_ = new NewPasswordCard([this] { submit(); });
  // While recovery holds, the router brings "/" straight back here.
  buildAccountPage(this, card_, [this] { go_("/"); });
}

bool NewPasswordScreen::validate() {
  // Spaces at the ends do not count: " abcdefg " trims to 7 characters and is refused. submit()
  // sends the text trimmed in the same way.
  const QString password = card_->password()->text().trimmed();
  const QString confirmation = card_->confirmation()->text().trimmed();
  std::optional<QString> passwordMessage;
  if (password.isEmpty()) {
    passwordMessage = "Password is required.";
  } else if (password.size() < kMinPasswordLength) {
    passwordMessage = "Password must be at least 8 characters.";
  }
  // A mismatch is reported only when there is a password to compare with. An empty password with
  // "abc" below it gives just the first field's message, while "abc" against "abd" gives both the
  // length and the mismatch message.
  std::optional<QString> confirmationMessage;
  if (confirmation.isEmpty()) {
    confirmationMessage = "Please confirm your password.";
  } else if (!password.isEmpty() && password != confirmation) {
    confirmationMessage = "Passwords do not match.";
  }
  // Both are set on every run, so a message from an earlier try disappears once its field is
  // right.
  card_->password()->setMessage(passwordMessage);
  card_->confirmation()->setMessage(confirmationMessage);
  return !passwordMessage && !confirmationMessage;
}

void NewPasswordScreen::submit() {
  // busy_ is tested first, so Enter during an update neither starts a second one nor changes the
  // messages.
  if (busy_ || !validate()) return;
  if (!auth_->hasBackend()) {
    KToast::show(this, kNoAccountServerMessage, KToastType::error);
    return;
  }
  setBusy(true);
  fireAndForget(runSubmit(this, auth_, card_->password()->text().trimmed()));
}

QCoro::Task<void> NewPasswordScreen::runSubmit(QPointer<NewPasswordScreen> self, AuthService* auth,
                                               QString password) {
  auto updating = auth->updatePassword(password);
  const std::optional<QString> message = co_await std::move(updating);
  // The page may have been destroyed during the wait, and then none of its members may be touched.
  if (!self) co_return;
  self->setBusy(false);
  if (message) {
    KToast::show(self, *message, KToastType::error);
  } else {
    self->go_("/main");
  }
}

void NewPasswordScreen::setBusy(bool busy) {
  busy_ = busy;
  card_->submitButton()->setBusy(busy);
}

}  // namespace korvane
