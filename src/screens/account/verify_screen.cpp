/*
 * Runs the page that waits for an e-mail address to be confirmed. The screen holds the checking
 * and resending flags, reads the rest from the account service, and pushes it all into the card
 * through rebuild(), which also runs on every notification of that service. Check and resend set
 * their flag, rebuild, and start a static coroutine that clears the flag when the service answers.
 * Signing out uses a coroutine as well, but navigates at its end instead.
 */
#include "screens/account/verify_screen.h"

#include <QDebug>
#include <QVBoxLayout>

#include "core/log.h"
#include "core/task_helpers.h"
#include "screens/account/account_gap.h"
#include "screens/account/account_page.h"
#include "screens/account/account_text.h"
#include "screens/account/auth_messages.h"
#include "screens/account/text_link.h"
#include "services/auth_service.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/busy_cta.h"
#include "ui/widgets/gradient_cta.h"

namespace korvane {

namespace {

constexpr double kRadius = 26;
constexpr double kPadding = 32;
constexpr double kButtonHeight = 42;
// Follows both forms of the body text, with and without a known address, so it starts with the
// full stop that ends their first sentence.
constexpr char kLinkTail[] =
    ". Tap the link — the app will open automatically. Use the button below if the link opened "
    "in a browser instead.";

}  // namespace

// Builds the widgets once with placeholder state; the body text stays empty until the first
// apply().
VerifyCard::VerifyCard(std::function<void()> check, std::function<void()> resend,
                       std::function<void()> cancel, QWidget* parent)
    : ShadowCard(kRadius, kPadding, parent) {
  setObjectName("verify_card");
  auto* title = accountText("verify_title", tokens::kFamilyHeading, 24, 700, tokens::kInk, this);
  title->setText("Check your email");
  body_ = accountText("verify_body", tokens::kFamilyShell, 14, 400, tokens::kInkSecondary, this);
  noServer_ = noAccountServerNote(this);
  check_ = new BusyCta(new GradientPrimaryCta({.label = "I've verified — sign in",
                                               .onPressed = std::move(check),
                                               .height = kButtonHeight}),
                       "Checking…", this);
  check_->setObjectName("verify_check");
  resend_ = new BusyCta(
      new OutlineCta({.label = resendLabel(0), .onPressed = std::move(resend), .height = 42}),
      "Sending…", this);
  resend_->setObjectName("verify_resend");
  auto* cancelLink =
      new TextLink("Cancel sign up — continue as guest", 14, 500, std::move(cancel), this);
  cancelLink->setObjectName("verify_cancel");
  cancelLink->setStyleSheet("color: " + accountHex(tokens::kInkSecondary));

  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  column->addWidget(title);
  column->addWidget(accountGap(8));
  column->addWidget(body_);
  column->addWidget(accountGap(24));
  column->addWidget(noServer_);
  // The gap is kept as a member so that apply() can hide it together with the note; otherwise 16
  // pixels of blank space would remain above the buttons.
  noServerGap_ = accountGap(16);
  column->addWidget(noServerGap_);
  column->addWidget(check_);
  column->addWidget(accountGap(12));
  column->addWidget(resend_);
  column->addWidget(accountGap(20));
  column->addWidget(cancelLink, 0, Qt::AlignHCenter);
}

void VerifyCard::apply(const VerifyCardView& view) {
  body_->setText(view.email ? "A verification link was sent to " + *view.email + kLinkTail
                            : QString("A verification link was sent to your email") + kLinkTail);
  check_->setBusy(view.checking);
  // A cooldown is shown through the busy state as well: with 30 seconds left and nothing being
  // sent, the button is busy and its busy label is resendLabel(30). While a request runs,
  // "Sending…" wins over the countdown.
  resend_->setBusyLabel(view.resending ? QString("Sending…") : resendLabel(view.cooldownSecs));
  resend_->setBusy(view.resending || view.cooldownSecs > 0);
  noServer_->setVisible(!view.accountServer);
  noServerGap_->setVisible(!view.accountServer);
  check_->setEnabled(view.accountServer);
  resend_->setEnabled(view.accountServer);
}

// The card must exist before the listener is registered, since rebuild() writes to it. The closing
// rebuild() fills the card without waiting for a first notification.
VerifyScreen::VerifyScreen(AuthService& auth, AppPrefsNotifier& prefs, AccountGo go,
                           QWidget* parent)
    : QWidget(parent), auth_(&auth), prefs_(&prefs), go_(std::move(go)) {
  setObjectName("verify_screen");
  card_ =
      new VerifyCard([this] { checkVerification(); }, [this] { resend(); }, [this] { signOut(); });
  buildAccountPage(this, card_, [this] { signOut(); });
  listening_ = auth.addListener([this] { rebuild(); });
  rebuild();
}

// A user with an empty address counts as having none, so the pending address is used; the result
// is null when neither is known.
std::optional<QString> VerifyScreen::email() const {
  if (const auto user = auth_->currentUser(); user && !user->email.isEmpty()) return user->email;
  return auth_->pendingVerificationEmail();
}

void VerifyScreen::rebuild() {
  card_->apply({.email = email(),
                .checking = checking_,
                .resending = resending_,
                .cooldownSecs = auth_->resendCooldownSecs(),
                .accountServer = auth_->hasBackend()});
}

// Does nothing while a check is running or without an account server. With no current user there
// is no session to refresh, so the page goes to sign-in instead.
void VerifyScreen::checkVerification() {
  if (checking_ || !auth_->hasBackend()) return;
  if (!auth_->currentUser()) {
    go_("/signin");
    return;
  }
  // Set before the coroutine starts, so a second press is turned away until runCheck() clears it.
  checking_ = true;
  rebuild();
  fireAndForget(runCheck(this, auth_, prefs_));
}

// Static with a QPointer because the page may be destroyed during an await: self is tested again
// after each one before the page is touched. The service and the preferences are plain pointers
// and must outlive the task.
QCoro::Task<void> VerifyScreen::runCheck(QPointer<VerifyScreen> self, AuthService* auth,
                                         AppPrefsNotifier* prefs) {
  try {
    auto refreshing = auth->refreshSession();
    co_await std::move(refreshing);
    // Read only after the refresh, because the link may have been opened elsewhere and the earlier
    // user data would still lack the confirmation time.
    const auto user = auth->currentUser();
    if (self && (!user || !user->emailConfirmedAt)) {
      KToast::show(self, "Not yet verified. Check your inbox.", KToastType::info);
    } else if (self) {
      auto recording = prefs->completeOnboarding(AccountState::authFree, auth->displayName());
      co_await std::move(recording);
    }
  } catch (...) {
    if (self) KToast::show(self, "Could not check. Try again.", KToastType::error);
  }
  // Reached after success, an unconfirmed address and an exception alike, so the button does not
  // stay busy while the page lives.
  if (!self) co_return;
  self->checking_ = false;
  self->rebuild();
}

void VerifyScreen::resend() {
  const std::optional<QString> address = email();
  // Addresses reach the log masked only, as the service logs them.
  const auto masked = [](const std::optional<QString>& text) {
    return text ? maskedEmail(*text) : QStringLiteral("null");
  };
  logLine(QStringLiteral("verify_screen.resend"),
          "tapped: email=" + masked(address) +
              " inCooldown=" + (auth_->inResendCooldown() ? "true" : "false"));
  // Checked here as well as in the button's state, since resend() is public. A remaining time of 0
  // passes and 1 returns.
  if (resending_ || auth_->resendCooldownSecs() >= 1) return;
  if (!address) {
    const auto user = auth_->currentUser();
    logLine(
        QStringLiteral("verify_screen.resend"),
        "email is null — pendingVerificationEmail=" + masked(auth_->pendingVerificationEmail()) +
            " currentUser=" + masked(user ? std::optional(user->email) : std::nullopt));
    KToast::show(this, "No email on file. Try signing up again.", KToastType::error);
    return;
  }
  if (!auth_->hasBackend()) {
    return;  // the button is disabled and the page says why
  }
  resending_ = true;
  rebuild();
  fireAndForget(runResend(this, auth_, *address));
}

// Waits for the request, then clears the flag and rebuilds before showing the toast, whose text
// and kind come from the awaited helper. If the page has closed, no toast appears.
QCoro::Task<void> VerifyScreen::runResend(QPointer<VerifyScreen> self, AuthService* auth,
                                          QString email) {
  auto resending = resendVerificationAndSay(auth, email);
  const ResendToast toast = co_await std::move(resending);
  if (!self) co_return;
  self->resending_ = false;
  self->rebuild();
  KToast::show(self, toast.message, toast.kind);
}

void VerifyScreen::signOut() {
  // The navigation and the toast outlive the page, which may close while the session changes.
  fireAndForget(runSignOut(this, auth_, prefs_, go_, OverlayHost::of(this)));
}

// An anonymous user only has the pending upgrade cancelled; another user is signed out to a guest
// session, and the stored preferences are logged out if the page still exists. A standard
// exception ends the task before the navigation.
QCoro::Task<void> VerifyScreen::runSignOut(QPointer<VerifyScreen> self, AuthService* auth,
                                           AppPrefsNotifier* prefs, AccountGo go,
                                           QPointer<OverlayHost> toasts) {
  try {
    if (auth->isAnonymous()) {
      auto cancelling = auth->cancelPendingUpgrade();
      co_await std::move(cancelling);
    } else {
      auto leaving = auth->signOutToGuest();
      co_await std::move(leaving);
      if (self) {
        auto forgetting = prefs->logout();
        co_await std::move(forgetting);
      }
    }
  } catch (const std::exception& e) {
    // Offline the session cannot turn into a guest one: say so and keep the user here.
    KToast::showOnMessenger(toasts, QString("Could not sign out: ") + e.what(), KToastType::error);
    co_return;
  }
  // This is the task's own copy of the callback, so it can be called even when the page and its
  // go_ are gone.
  go("/");
}

}  // namespace korvane
