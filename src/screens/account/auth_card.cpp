/*
 * Builds the parts of the card once and afterwards only shows, hides and relabels them. The
 * constructor hands the actions to the button and the links, then calls apply() with a default
 * view, so the card starts in sign-in mode. Each later apply() takes a complete view, because the
 * card itself remembers neither mode nor messages. What the user typed stays in the fields through
 * all of this, as apply() never writes their text.
 */
#include "screens/account/auth_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "screens/account/account_gap.h"
#include "screens/account/account_text.h"
#include "screens/account/auth_messages.h"
#include "screens/account/form_field.h"
#include "screens/account/text_link.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/gradient_cta.h"

namespace korvane {

namespace {

constexpr double kRadius = 26;
constexpr double kPadding = 32;
constexpr double kButtonHeight = 42;

// A row holding one widget at the given side or in the middle.
QWidget* alignedRow(QWidget* child, Qt::Alignment alignment) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  // Left drops the leading stretch and right the trailing one; any other alignment keeps both,
  // which centres the child.
  if (alignment != Qt::AlignLeft) layout->addStretch(1);
  layout->addWidget(child);
  if (alignment != Qt::AlignRight) layout->addStretch(1);
  return row;
}

}  // namespace

ModeToggleRow::ModeToggleRow(std::function<void()> toggle, QWidget* parent) : QWidget(parent) {
  setObjectName("mode_toggle_row");
  prompt_ =
      accountText("mode_toggle_prompt", tokens::kFamilyShell, 14, 400, tokens::kInkSecondary, this);
  // accountText() turns wrapping on, but the prompt has to stay on one line beside its link.
  prompt_->setWordWrap(false);
  link_ = new TextLink({}, 14, 600, std::move(toggle), this);
  link_->setObjectName("mode_toggle_link");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(prompt_);
  row->addWidget(link_);
  row->addStretch(1);
  UiScale::bind(this, {.layoutSpacing = 4});
  // The prompt and the link have no text until this call, which needs both of them to exist.
  setSignIn(true);
}

// The argument is the mode now shown, so the link offers the other one: true gives "Create
// account".
void ModeToggleRow::setSignIn(bool signIn) {
  prompt_->setText(signIn ? "New here?" : "Already have an account?");
  link_->setText(signIn ? "Create account" : "Sign in");
}

AuthCard::AuthCard(AuthCardActions actions, QWidget* parent)
    : ShadowCard(kRadius, kPadding, parent) {
  setObjectName("auth_card");
  title_ = accountText("auth_title", tokens::kFamilyHeading, 24, 700, tokens::kInk, this);
  subtitle_ =
      accountText("auth_subtitle", tokens::kFamilyShell, 14, 400, tokens::kInkSecondary, this);

  noServer_ = noAccountServerNote(this);

  name_ = new FormField({.label = "Name", .hint = "Ada Lovelace"}, this);
  name_->setObjectName("name_field");
  email_ = new FormField({.label = "Email", .hint = "you@example.com", .email = true}, this);
  email_->setObjectName("email_field");
  password_ = new FormField({.label = "Password", .hint = "••••••••", .obscure = true}, this);
  password_->setObjectName("password_field");

  auto* forgot = new TextLink("Forgot password?", 13, 600, actions.forgotPassword);
  forgot->setObjectName("forgot_password_link");
  // The row is kept rather than the link, so that hiding it takes the link and its stretch out of
  // the column together.
  forgotRow_ = alignedRow(forgot, Qt::AlignRight);

  cta_ =
      new GradientPrimaryCta({.label = {}, .onPressed = actions.submit, .height = kButtonHeight});
  submit_ = new BusyCta(cta_, {}, this);
  submit_->setObjectName("auth_submit");

  formMessage_ =
      accountText("auth_form_message", tokens::kFamilyShell, 13, 400, tokens::kErrorRed, this);
  formMessage_->setAlignment(Qt::AlignCenter);
  auto* resend = new TextLink("Resend link", 13, 600, actions.resend);
  resend->setObjectName("resend_link");
  resendRow_ = alignedRow(resend, Qt::AlignHCenter);

  toggleRow_ = new ModeToggleRow(actions.toggle, this);

  auto* column = new QVBoxLayout(this);
  // With no spacing of its own, the column gets its distances from gap widgets, and a gap can be
  // hidden along with the part it belongs to.
  column->setSpacing(0);
  column->addWidget(title_);
  column->addWidget(accountGap(6));
  column->addWidget(subtitle_);
  column->addWidget(accountGap(24));
  column->addWidget(noServer_);
  // Kept as a member because it must vanish with the note; otherwise 16 would be added to the 24
  // under the subtitle.
  noServerGap_ = accountGap(16);
  column->addWidget(noServerGap_);
  column->addWidget(name_);
  // Hidden with the name field when signing in, so that the e-mail field moves up into its place
  // without a leftover 14.
  nameGap_ = accountGap(14);
  column->addWidget(nameGap_);
  column->addWidget(email_);
  column->addWidget(accountGap(14));
  column->addWidget(password_);
  column->addWidget(accountGap(8));
  column->addWidget(forgotRow_);
  column->addWidget(accountGap(20));
  column->addWidget(submit_);
  column->addWidget(accountGap(12));
  column->addWidget(formMessage_);
  column->addWidget(resendRow_);
  column->addWidget(accountGap(12));
  column->addWidget(toggleRow_);
  apply({});
}

// Safe to repeat with the same view: everything set here follows from the argument, apart from the
// button's label, which waits while the view is busy.
void AuthCard::apply(const AuthCardView& view) {
  const bool signIn = view.mode == AuthMode::signIn;
  title_->setText(signIn ? "Welcome back" : "Create your account");
  subtitle_->setText(signIn ? "Sign in to continue building circuits."
                            : "Start simulating in under a minute.");
  name_->setVisible(!signIn);
  nameGap_->setVisible(!signIn);
  forgotRow_->setVisible(signIn);
  submit_->setBusyLabel(signIn ? "Signing in…" : "Creating account…");
  // The normal label is left alone during a request and set before the busy look ends, so the
  // button returns with the label of the current mode.
  if (!view.busy) cta_->setLabel(signIn ? "Sign in" : "Create account");
  // Called on a change only, so an apply() that merely brings a new message does not set the same
  // busy state again.
  if (submit_->busy() != view.busy) submit_->setBusy(view.busy);
  email_->setMessage(view.emailMessage);
  formMessage_->setText(view.formMessage.value_or(QString()));
  formMessage_->setVisible(view.formMessage.has_value());
  // Both are needed: a view that still has needsVerification but no form message, as after a
  // malformed address, shows no resend link.
  resendRow_->setVisible(view.formMessage.has_value() && view.needsVerification);
  toggleRow_->setSignIn(signIn);
  noServer_->setVisible(!view.accountServer);
  noServerGap_->setVisible(!view.accountServer);
  submit_->setEnabled(view.accountServer);
}

}  // namespace korvane
