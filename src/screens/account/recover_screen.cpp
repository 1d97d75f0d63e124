/*
 * Runs the page for a signup whose verification is still pending: it can send the verification
 * link again, send a password reset, or lead elsewhere. The card keeps no state of its own;
 * rebuild() passes it the service's pending address, cooldown and server state together with
 * resending_. The service's listener calls rebuild(), and so does each change of resending_. The
 * two requests run as static coroutines that check whether the page still exists before they touch
 * it.
 */
#include "screens/account/recover_screen.h"

#include <QVBoxLayout>
#include <chrono>

#include "core/task_helpers.h"
#include "screens/account/account_gap.h"
#include "screens/account/account_page.h"
#include "screens/account/account_text.h"
#include "screens/account/auth_messages.h"
#include "screens/account/text_link.h"
#include "services/auth_service.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/gradient_cta.h"

namespace korvane {

namespace {

constexpr double kRadius = 26;
constexpr double kPadding = 32;
constexpr double kButtonHeight = 42;
constexpr std::chrono::milliseconds kResetToastDuration{4000};

}  // namespace

RecoverCard::RecoverCard(RecoverCardActions actions, QWidget* parent)
    : ShadowCard(kRadius, kPadding, parent) {
  setObjectName("recover_card");
  auto* title = accountText("recover_title", tokens::kFamilyHeading, 24, 700, tokens::kInk, this);
  title->setText("Signup in progress");
  body_ = accountText("recover_body", tokens::kFamilyShell, 14, 400, tokens::kInkSecondary, this);
  noServer_ = noAccountServerNote(this);
  resend_ = new BusyCta(new GradientPrimaryCta({.label = resendLabel(0),
                                                .onPressed = std::move(actions.resend),
                                                .height = kButtonHeight}),
                        "Sending…", this);
  resend_->setObjectName("recover_resend");
  auto* reset = new OutlineCta({.label = "Reset password instead",
                                .onPressed = std::move(actions.reset),
                                .height = kButtonHeight},
                               this);
  reset->setObjectName("recover_reset");
  reset_ = reset;
  auto* other = new TextLink("Use a different email", 14, 500, std::move(actions.otherEmail), this);
  other->setObjectName("recover_other_email");
  other->setStyleSheet("color: " + accountHex(tokens::kInkSecondary));

  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  column->addWidget(title);
  column->addWidget(accountGap(8));
  column->addWidget(body_);
  column->addWidget(accountGap(24));
  column->addWidget(noServer_);
  // The gaps are widgets rather than layout spacing, so this one can be kept and hidden along with
  // the note; a hidden widget takes no room in the column.
  noServerGap_ = accountGap(16);
  column->addWidget(noServerGap_);
  column->addWidget(resend_);
  column->addWidget(accountGap(12));
  column->addWidget(reset);
  column->addWidget(accountGap(24));
  column->addWidget(other, 0, Qt::AlignHCenter);
  column->addWidget(accountGap(16));
  // "Already have an account? Sign in": a tap anywhere on the line signs in.
  auto* signIn = new TextLink({}, 13, 400, std::move(actions.signIn), this);
  signIn->setObjectName("recover_sign_in");
  signIn->setTextFormat(Qt::RichText);
  // Rich text gives one link two colours. The string is read as markup, so only fixed words and
  // colour codes go into it.
  signIn->setText(QString("<span style='color:%1'>Already have an account? </span>"
                          "<span style='color:%2; font-weight:600'>Sign in</span>")
                      .arg(accountHex(tokens::kInkSecondary), accountHex(tokens::kBrandBlue)));
  column->addWidget(signIn, 0, Qt::AlignHCenter);
}

// Safe to call repeatedly, as each part is set from the arguments alone. Without an address the
// body falls back to a wording that names none.
void RecoverCard::apply(const std::optional<QString>& email, bool resending, int cooldownSecs,
                        bool accountServer) {
  body_->setText(email ? "You already started a signup with " + *email +
                             ". The verification link is still pending."
                       : QString("You already started a signup with this email. The "
                                 "verification link is still pending."));
  // Sending takes precedence over the countdown. With resending false and 30 seconds left, the
  // button is busy under resendLabel(30); at 0 the busy state ends.
  resend_->setBusyLabel(resending ? QString("Sending…") : resendLabel(cooldownSecs));
  resend_->setBusy(resending || cooldownSecs > 0);
  noServer_->setVisible(!accountServer);
  noServerGap_->setVisible(!accountServer);
  resend_->setEnabled(accountServer);
  reset_->setEnabled(accountServer);
}

RecoverScreen::RecoverScreen(AuthService& auth, AccountGo go, QWidget* parent)
    : QWidget(parent), auth_(&auth), go_(std::move(go)) {
  setObjectName("recover_screen");
  card_ = new RecoverCard({.resend = [this] { resend(); },
                           .reset = [this] { resetPassword(); },
                           .otherEmail = [this] { go_("/signup"); },
                           .signIn = [this] { go_("/signin"); }});
  buildAccountPage(this, card_, [this] { go_("/"); });
  // The listener covers later changes only, so the direct call below fills the card with the
  // present state. Both need card_ to exist.
  listening_ = auth.addListener([this] { rebuild(); });
  rebuild();
}

void RecoverScreen::rebuild() {
  card_->apply(auth_->pendingVerificationEmail(), resending_, auth_->resendCooldownSecs(),
               auth_->hasBackend());
}

void RecoverScreen::resend() {
  const auto email = auth_->pendingVerificationEmail();
  // These checks stand apart from the button's look: a call during a request or a cooldown,
  // without a pending address or without a server does nothing.
  if (resending_ || auth_->resendCooldownSecs() >= 1 || !email || !auth_->hasBackend()) return;
  // Set and shown before the coroutine starts, because a QCoro task runs at once up to its first
  // suspension and may already clear the flag inside that call.
  resending_ = true;
  rebuild();
  fireAndForget(runResend(this, auth_, *email));
}

QCoro::Task<void> RecoverScreen::runResend(QPointer<RecoverScreen> self, AuthService* auth,
                                           QString email) {
  auto resending = resendVerificationAndSay(auth, email);
  const ResendToast toast = co_await std::move(resending);
  if (!self) co_return;
  // The flag is cleared before rebuild(), which then reads the cooldown afresh; if one is running
  // by now, the button goes from "Sending…" straight to the countdown.
  self->resending_ = false;
  self->rebuild();
  KToast::show(self, toast.message, toast.kind);
}

void RecoverScreen::resetPassword() {
  const auto email = auth_->pendingVerificationEmail();
  if (!email || !auth_->hasBackend()) return;
  // The callback and the overlay host are handed over now, so the coroutine does not have to fetch
  // them from the page after the wait.
  fireAndForget(runReset(this, auth_, *email, go_, OverlayHost::of(this)));
}

QCoro::Task<void> RecoverScreen::runReset(QPointer<RecoverScreen> self, AuthService* auth,
                                          QString email, AccountGo go,
                                          QPointer<OverlayHost> toasts) {
  std::exception_ptr failure;
  try {
    auto sending = auth->sendPasswordReset(email);
    co_await std::move(sending);
  } catch (...) {
    // Stored rather than handled here, so that the check for a destroyed page comes first for both
    // outcomes.
    failure = std::current_exception();
  }
  if (!self) co_return;
  // A request that never reached anybody is said so, and the page stays for another try.
  if (const auto error = resetFailureToast(failure)) {
    KToast::showOnMessenger(toasts, *error, KToastType::error);
    co_return;
  }
  // Also reached by a failure that has no message of its own, which is why the text promises
  // nothing about the account.
  KToast::showOnMessenger(toasts, "If an account exists, a reset link has been sent.",
                          KToastType::info, kResetToastDuration);
  // go is the coroutine's own copy, so the callback stays alive even if the navigation destroys
  // the page during the call.
  go("/signin");
}

}  // namespace korvane
