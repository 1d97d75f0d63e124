/*
 * Runs the sign-in and sign-up page. The screen holds the mode, the busy flag and the messages,
 * and refreshCard() pushes them to the card, whose actions call back into the screen. submit()
 * checks the input and starts runSubmit(), which works on a copy of the input. That task may
 * outlive the page, so it holds the page by a QPointer, tests it after waiting, and uses the
 * service and the preferences through pointers of its own. Errors end in failSubmission(), which
 * makes the form usable again.
 */
#include "screens/account/auth_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/task_helpers.h"
#include "platform/backend/backend_errors.h"
#include "screens/account/account_gap.h"
#include "screens/account/auth_card.h"
#include "screens/account/auth_messages.h"
#include "screens/account/forgot_password_modal.h"
#include "screens/account/form_field.h"
#include "services/auth_service.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/edge_fade_scroll.h"
#include "ui/widgets/hero_gradient_background.h"
#include "ui/widgets/shell_logo.h"

namespace korvane {

namespace {

constexpr double kLogoHeight = 48;
constexpr double kLogoGap = 24;
constexpr double kSideInset = 24;
constexpr double kBottomGap = 72;
constexpr double kBarHeight = 56;
constexpr double kBackIconPx = 20;
constexpr double kBackButtonSize = 40;
// The texts naming 8 characters, here and in the service's error table, have to change together
// with this.
constexpr int kMinPasswordLength = 8;

constexpr char kFillAllFields[] = "Please fill in all fields.";
constexpr char kInvalidEmail[] = "Enter a valid email address.";
constexpr char kPasswordTooShort[] = "Password must be at least 8 characters.";
constexpr char kAlreadyRegistered[] =
    "This email is already registered. Sign in below or reset your password.";

// The wordmark as a link to the landing page.
class LogoTopNav : public QWidget {
 public:
  explicit LogoTopNav(std::function<void()> onTap) : onTap_(std::move(onTap)) {
    setObjectName("logo_top_nav");
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* logo = new ShellLogo(kLogoHeight, this);
    logo->setObjectName("shell_logo");
    row->addWidget(logo);
    row->addStretch(1);
  }

 protected:
  // The accepted press keeps the release coming here and does not travel up to the screen, which
  // would clear the focus.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // childAt() is null in the empty space beside the wordmark, so only a release over the logo
    // navigates.
    if (QWidget* logo = childAt(event->position().toPoint()); logo && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// The transparent bar with its one control, the back chevron.
QWidget* makeTopBar(std::function<void()> back) {
  auto* bar = new QWidget;
  bar->setObjectName("auth_top_bar");
  auto* button = new QToolButton(bar);
  button->setObjectName("auth_back");
  button->setText(icons::textNamed("chevron_left"));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  // The mask removes the alpha byte and the padding keeps six digits: 0xFF0A1B2C becomes #0a1b2c.
  button->setStyleSheet(
      QString("QToolButton { color: #%1; border: none; background: transparent; }")
          .arg(tokens::kInk & 0xFFFFFF, 6, 16, QChar('0')));
  // With the button as context the connection ends when the button is destroyed.
  QObject::connect(button, &QToolButton::clicked, button, std::move(back));
  auto* row = new QHBoxLayout(bar);
  row->addWidget(button);
  row->addStretch(1);
  UiScale::bind(bar, {.fixedHeight = kBarHeight, .layoutMargins = QMarginsF(8, 8, 8, 8)});
  // The glyph's size follows the scale with the button.
  button->setFont(icons::font(kBackIconPx));
  UiScale::bind(button,
                {.fontPx = kBackIconPx, .fixedSize = QSizeF(kBackButtonSize, kBackButtonSize)});
  return bar;
}

}  // namespace

// The service and the preferences are kept as pointers and not owned; they must outlive the page
// and any request it started.
AuthScreen::AuthScreen(AuthMode mode, AuthService& auth, AppPrefsNotifier& prefs,
                       AuthNavigation navigation, QWidget* parent)
    : QWidget(parent),
      auth_(&auth),
      prefs_(&prefs),
      navigation_(std::move(navigation)),
      mode_(mode) {
  setObjectName("auth_screen");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);

  card_ = new AuthCard({.submit = [this] { submit(); },
                        .toggle = [this] { toggleMode(); },
                        .resend = [this] { resendVerification(); },
                        .forgotPassword = [this] { openForgotPassword(); }});
  card_->setMaxCardWidth(kCardMaxWidth);
  card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

  // The column: logo, gap, card, gap; centred a little above the middle when there is room.
  auto* column = new QWidget;
  column->setObjectName("auth_column");
  auto* layout = new QVBoxLayout(column);
  layout->setSpacing(0);
  // Maps an alignment from -1 (top) to 1 (bottom) to a share of 0 to 100. For instance, -0.2 would
  // give 40 above and 60 below, and 0 centres the column.
  const int above = qRound((1 + kColumnAlignment) * 50);  // shares of the free height
  layout->addStretch(above);
  layout->addWidget(new LogoTopNav([this] {
    if (navigation_.go) navigation_.go("/");
  }));
  layout->addWidget(accountGap(kLogoGap));
  auto* cardRow = new QWidget;
  auto* cardLayout = new QHBoxLayout(cardRow);
  cardLayout->setContentsMargins(0, 0, 0, 0);
  cardLayout->addStretch(1);
  cardLayout->addWidget(card_, 1000);
  cardLayout->addStretch(1);
  layout->addWidget(cardRow);
  layout->addWidget(accountGap(kBottomGap));
  layout->addStretch(100 - above);
  UiScale::bind(column, {.layoutMargins = QMarginsF(kSideInset, kTopMargin, kSideInset, 0)});

  auto* scroll = new QScrollArea;
  scroll->setObjectName("auth_scroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The wheel and the keys scroll; a bar would only crowd the faded edge.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(column);

  auto* content = new QWidget;
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->setSpacing(0);
  // The bar stands outside the scroll area, so the back button stays in place while the column
  // scrolls.
  contentLayout->addWidget(makeTopBar([this] { back(); }));
  contentLayout->addWidget(new EdgeFadeScroll(scroll), 1);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(new HeroGradientBackground(content));
  // Comes last because it needs the card; it replaces the default view the card was built with.
  refreshCard();
}

// Sends the whole state each time, and asks anew whether there is a backend. A change to one of
// these members shows only after this call.
void AuthScreen::refreshCard() {
  card_->apply({.mode = mode_,
                .busy = busy_,
                .needsVerification = needsVerification_,
                .formMessage = formMessage_,
                .emailMessage = emailMessage_,
                .accountServer = auth_->hasBackend()});
}

void AuthScreen::setBusy(bool busy) {
  busy_ = busy;
  refreshCard();
}

// Replaces all three values at once; a caller that wants to keep one passes its current value back
// in.
void AuthScreen::setMessages(std::optional<QString> form, std::optional<QString> email,
                             bool needsVerification) {
  formMessage_ = std::move(form);
  emailMessage_ = std::move(email);
  needsVerification_ = needsVerification;
  refreshCard();
}

// Messages belong to the mode they arose in, so they are cleared, while the typed text stays. A
// request already running is not affected, since it carries its own mode.
void AuthScreen::toggleMode() {
  mode_ = mode_ == AuthMode::signIn ? AuthMode::signUp : AuthMode::signIn;
  setMessages(std::nullopt, std::nullopt, false);
}

void AuthScreen::back() {
  // Only canPop is tested, so whoever sets it has to set pop as well. With nothing to pop, back
  // leads to the landing page.
  if (navigation_.canPop && navigation_.canPop()) {
    navigation_.pop();
  } else if (navigation_.go) {
    navigation_.go("/");
  }
}

void AuthScreen::mousePressEvent(QMouseEvent* event) {
  // A click on an empty part of the page takes the focus from a field; a focused widget outside
  // this page keeps it.
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
    focused->clearFocus();
  }
  event->accept();
}

void AuthScreen::submit() {
  // Without an account server the button is disabled: nothing is checked and nothing is sent.
  if (busy_ || !auth_->hasBackend()) return;
  const QString email = card_->emailField()->text().trimmed();
  const QString password = card_->passwordField()->text();  // as typed: spaces count
  if (email.isEmpty() || password.isEmpty()) {
    // Whether the address is well formed has not been checked at this point, so an earlier message
    // at the e-mail field stays.
    setMessages(QString(kFillAllFields), emailMessage_, needsVerification_);
    return;
  }
  if (!isValidEmail(email)) {
    setMessages(std::nullopt, QString(kInvalidEmail), needsVerification_);
    return;
  }
  // Tested for new accounts only: an existing account with a shorter password must still be able
  // to sign in.
  if (mode_ == AuthMode::signUp && password.size() < kMinPasswordLength) {
    setMessages(QString(kPasswordTooShort), std::nullopt, needsVerification_);
    return;
  }
  // A blank name is passed on as no name at all, not as empty text.
  std::optional<QString> name;
  if (const QString typed = card_->nameField()->text().trimmed(); !typed.isEmpty()) name = typed;
  // Set directly rather than through setMessages(), because setBusy() refreshes the card once for
  // all of these changes.
  formMessage_.reset();
  emailMessage_.reset();
  needsVerification_ = false;
  setBusy(true);
  fireAndForget(runSubmit(this, auth_, prefs_, {mode_, email, password, name}));
}

// The parameters are held by value, as the coroutine goes on after submit() has returned. The page
// may be destroyed during any wait; self is then null, and nothing of the page may be touched.
QCoro::Task<void> AuthScreen::runSubmit(QPointer<AuthScreen> self, AuthService* auth,
                                        AppPrefsNotifier* prefs, Submission submission) {
  std::exception_ptr failure;
  try {
    if (submission.mode == AuthMode::signUp) {
      auto asking = auth->emailPendingVerification(submission.email);
      const bool pending = co_await std::move(asking);
      if (pending) {
        // Stands before the test of self so that the pending address is recorded even when the
        // page has closed meanwhile.
        auth->markPendingVerification(submission.email);
        if (!self) co_return;
        self->setBusy(false);
        // Navigation is the last use of the page in each branch, as it may take the page away.
        self->navigation_.go("/recover");
        co_return;
      }
      if (!self) co_return;
      // This guest's own upgrade to the same address already waits for its confirmation.
      if (const auto user = auth->currentUser(); user && user->newEmail == submission.email) {
        auth->markPendingVerification(submission.email);
        self->setBusy(false);
        self->navigation_.go("/verify");
        co_return;
      }
      // Read before the upgrade, which may end the guest state; the duplicate check below needs to
      // know what the user was before.
      const bool wasGuest = auth->isAnonymous();
      auto upgrading =
          auth->upgradeAnonymousAccount(submission.email, submission.password, submission.name);
      const AuthResponse answer = co_await std::move(upgrading);
      if (!self) co_return;
      self->setBusy(false);
      // An address that is already registered comes back as a user without identities.
      if (!wasGuest && answer.user && answer.user->identities.isEmpty()) {
        self->setMessages(QString(kAlreadyRegistered), std::nullopt, false);
        co_return;
      }
      self->navigation_.go("/verify");
      co_return;
    }
    auto signingIn = auth->signInWithEmail(submission.email, submission.password);
    co_await std::move(signingIn);
    if (!self) co_return;
    // Onboarding is completed only for a confirmed address. Without one the sign-in still ends
    // normally, with nothing recorded.
    if (const auto user = auth->currentUser(); user && user->emailConfirmedAt) {
      auto recording = prefs->completeOnboarding(AccountState::authFree, auth->displayName());
      co_await std::move(recording);
    }
    // A second test, because the page may also have closed while the preferences were being
    // written.
    if (!self) co_return;
    self->setBusy(false);
  } catch (...) {
    failure = std::current_exception();
  }
  // When the page is gone the failure is dropped, as nobody is left to read it.
  if (failure && self) self->failSubmission(failure);
}

// Clears the flag without a refresh, since both branches go through setMessages(), which updates
// the card. A message with "Email not confirmed" gives the request to verify first and also sets
// needsVerification, so the resend link appears.
void AuthScreen::failSubmission(std::exception_ptr error) {
  busy_ = false;
  try {
    std::rethrow_exception(error);
  } catch (const AuthError& e) {
    setMessages(authErrorMessage(e.message()), emailMessage_, saysEmailNotConfirmed(e.message()));
  } catch (...) {
    setMessages(QString(kFormNetworkMessage), emailMessage_, false);
  }
}

// Uses the address in the field at the moment of the tap, and does nothing when it is blank. The
// busy flag is not involved, so the form stays usable meanwhile.
void AuthScreen::resendVerification() {
  const QString email = card_->emailField()->text().trimmed();
  if (email.isEmpty() || !auth_->hasBackend()) return;
  fireAndForget(runResend(this, auth_, email));
}

QCoro::Task<void> AuthScreen::runResend(QPointer<AuthScreen> self, AuthService* auth,
                                        QString email) {
  auto resending = resendVerificationAndSay(auth, email);
  const ResendToast toast = co_await std::move(resending);
  // The request runs to its end without the page; only the toast needs it.
  if (self) KToast::show(self, toast.message, toast.kind);
}

void AuthScreen::openForgotPassword() {
  // The address is passed on trimmed but unchecked, and may be empty.
  fireAndForget(showForgotPasswordModal(this, *auth_, card_->emailField()->text().trimmed()));
}

}  // namespace korvane
