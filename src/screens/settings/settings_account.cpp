/*
 * Lets the user rename, leave or delete the account and ask for a password reset, through widgets
 * that share one AuthService and one AppPrefsNotifier by pointer; both services must outlive the
 * widgets. The slow work runs in coroutines, and a widget can be destroyed while one waits, so
 * they hold an OwnerGuard or a QPointer, or work from copies alone. Renaming and deleting ask the
 * account service first, and a reported failure ends them before the preferences are touched.
 * Results reach the user as toasts, placed on the page's overlay host where the dialog or button
 * may be gone by then.
 */
#include "screens/settings/settings_account.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/owner_guard.h"
#include "core/task_helpers.h"
#include "platform/backend/backend_errors.h"
#include "screens/account/auth_messages.h"
#include "screens/shared/page_pieces.h"
#include "services/auth_service.h"
#include "ui/kit/animation.h"
#include "ui/kit/loop_while_seen.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/overlay/k_toast.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/gradient_cta.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/dialogs/modal_kit.h"

namespace korvane {

namespace {

constexpr char32_t kProfileGlyph = 0xF564;
constexpr char32_t kSignOutGlyph = 0xF3B0;
constexpr double kCardRadius = 16;
constexpr double kDialogRadius = 22;
constexpr double kDialogPadding = 24;
constexpr tokens::TextStyle kDialogTitle{tokens::kFamilyHeading, 20, 700};
constexpr tokens::TextStyle kCardTitle{tokens::kFamilyShell, 16, 600};
constexpr tokens::TextStyle kFieldLabel{tokens::kFamilyShell, 13, 500};
constexpr tokens::TextStyle kSignOutLabel{tokens::kFamilyShell, 15, 600};
constexpr char kSampleName[] = "Jane Doe";
constexpr char kSaveFailedFallback[] = "Failed to save. Try again.";

// The alpha is a fraction from 0 (clear) to 1 (solid), not a byte.
QColor redAt(double alpha) {
  QColor c = tokens::color(tokens::kErrorRed);
  c.setAlphaF(alpha);
  return c;
}

// Nobody signed in and a user without an address both give an empty string, so callers need one
// isEmpty() test for "nowhere to send mail".
QString currentEmail(const AuthService& auth) {
  const auto user = auth.currentUser();
  return user ? user->email : QString();
}

QWidget* dialogTitle(const QString& text, QWidget* parent) {
  auto* title = makePageLabel(text, kDialogTitle, tokens::kInk, parent);
  title->setObjectName("dialog_title");
  return title;
}

}  // namespace

// ---- Profile

ProfileSection::ProfileSection(AuthService& auth, AppPrefsNotifier& prefs, QWidget* parent)
    : Section(kProfileGlyph, "Profile", "Your personal info", parent),
      auth_(&auth),
      prefs_(&prefs) {
  setObjectName("profile_section");
  // The fields are made without a parent; adding them to the layouts in labeledField() and
  // addChild() gives them their owner.
  name_ = styledTextField(kSampleName);
  name_->setObjectName("profile_name");
  email_ = styledTextField({}, true);
  email_->setObjectName("profile_email");
  email_->setText(currentEmail(auth));
  // Filled once; afterwards the name follows the account only while nobody types in it.
  name_->setText(auth.displayName().value_or(prefs.userName().value_or(QString())));
  addChild(labeledField("Name", name_));
  addChild(labeledField("Email", email_));
  // Inside the lambda, this->save() names the method; a bare save would mean the local button
  // pointer being declared here.
  auto* save = new GradientPrimaryCta({.label = "Save changes",
                                       .onPressed = [this] { fireAndForget(this->save()); },
                                       .height = 44});
  save->setObjectName("save_profile");
  save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  addChild(save);
  authSub_ = auth.addListener([this] { onAuthUpdated(); });
}

// Runs on each notice from the auth service. An account without a name leaves the field as it is,
// and an equal name is not set again, which would move the text cursor. A focused field is left
// alone so that typing is not overwritten.
void ProfileSection::onAuthUpdated() {
  const auto name = auth_->displayName();
  if (name && *name != name_->text() && !name_->hasFocus()) name_->setText(*name);
}

// The name is read and trimmed before the first wait, so typing during the request does not alter
// what is saved: "  Ann " goes out as "Ann" to both places. The account comes first, and its
// failure ends the save with the stored name unchanged.
QCoro::Task<void> ProfileSection::save() {
  OwnerGuard guard(this);
  AppPrefsNotifier* prefs = prefs_;
  const QString name = name_->text().trimmed();
  // Without an account server the account keeps no name: only the stored one changes.
  if (auth_->currentUser() && auth_->hasBackend()) {
    auto updating = auth_->updateDisplayName(name);
    const std::optional<QString> failure = co_await std::move(updating);
    // The section may have been destroyed during the request; from here on its members and the
    // toast's anchor must not be used unless the guard holds.
    if (!guard) co_return;
    if (failure) {
      KToast::show(this, *failure, KToastType::error);
      co_return;
    }
  }
  // An emptied field, or one with only spaces, is stored as no name at all rather than as an empty
  // one.
  auto storing = prefs->setUserName(name.isEmpty() ? std::nullopt : std::optional(name));
  co_await std::move(storing);
  if (guard) KToast::show(this, "Profile saved", KToastType::success, kSavedToastDuration);
}

// ---- Change password

ChangePasswordModal::ChangePasswordModal(AuthService& auth, ModalContext<bool> context,
                                         QWidget* parent)
    : ShadowCard(kDialogRadius, kDialogPadding, parent), auth_(&auth), context_(context) {
  setObjectName("change_password_modal");
  const QString email = currentEmail(auth);
  const bool server = auth.hasBackend();
  // A missing account server outranks a missing address: with neither, the text says there is no
  // password to change, since signing in would not help.
  const QString says = !server           ? QString(kNoPasswordToChange)
                       : email.isEmpty() ? QString(kSignInToReset)
                                         : "We'll send a reset link to " + email +
                                               ". Click the link to set a new password.";
  auto* text = makePageLabel(says, tokens::kBodyMedium, tokens::kInkSecondary, this);
  text->setObjectName("change_password_text");
  auto* cancel = new MBtn(
      "Cancel", MBtnVariant::normal, [this] { context_.dismiss(); }, this);
  cancel->setObjectName("change_password_cancel");
  ModalRoute::markSafeChoice(cancel);
  auto* send = new GradientPrimaryCta(
      {.label = "Send reset link", .onPressed = [this] { this->send(); }, .height = 36}, this);
  send->setObjectName("send_reset_link");
  // With a server but no address the button stays enabled, and send() answers the click with the
  // hint to sign in.
  send->setEnabled(server);  // nothing to send without an account server
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addSpacing(8);
  buttons->addWidget(send);
  auto* column = new QVBoxLayout(this);
  column->addWidget(dialogTitle("Change password", this));
  column->addSpacing(8);
  column->addWidget(text);
  column->addSpacing(20);
  column->addLayout(buttons);
  setCardWidth(kWidth);
}

// The isOpen() test lets only the first click through, because close() below ends the dialog.
// Everything the request needs is gathered as values, so the coroutine does not depend on this
// object after the close.
void ChangePasswordModal::send() {
  if (!context_.isOpen()) return;
  // The page's messenger, taken while the dialog is still up: the toasts outlive it.
  QPointer<OverlayHost> messenger = OverlayHost::of(this);
  if (!auth_->hasBackend()) return;
  // Read again at the click, since the session may have changed while the dialog was open.
  const QString email = currentEmail(*auth_);
  context_.close(true);
  if (email.isEmpty()) {
    KToast::showOnMessenger(messenger, kSignInToReset, KToastType::info, kInfoDuration);
    return;
  }
  fireAndForget(request(auth_, email, messenger));
}

// Rethrows the stored exception to sort it by type, so the pointer must not be null; request()
// calls this only after a catch. Handlers are tried in order, which gives a retryable fetch error
// the network text before the AuthError handler could quote it. An AuthError saying "Too many
// requests" becomes "Reset failed: Too many requests", while one that mentions SocketException
// counts as a network failure.
QString resetFailureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AuthRetryableFetchError&) {
    return kResetNetworkMessage;
  } catch (const AuthError& error) {
    const QString message = QString::fromStdString(error.what());
    if (message.contains("ClientException") || message.contains("SocketException")) {
      return kResetNetworkMessage;
    }
    return "Reset failed: " + message;
  } catch (...) {
    return kResetNetworkMessage;
  }
}

// Static, and fed by value, because the dialog is already closed when it runs. Whatever the
// service throws is caught and turned into a toast, so a failed request is never silent. The auth
// service itself is held by plain pointer and has to live until the request ends.
QCoro::Task<void> ChangePasswordModal::request(AuthService* auth, QString email,
                                               QPointer<OverlayHost> messenger) {
  std::exception_ptr failure;
  try {
    auto sending = auth->sendPasswordReset(email);
    co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    KToast::showOnMessenger(messenger, resetFailureText(failure), KToastType::error);
  } else {
    KToast::showOnMessenger(messenger, "Reset link sent to " + email, KToastType::success,
                            kSentDuration);
  }
}

QCoro::Task<void> showChangePasswordModal(QWidget* context, AuthService& auth) {
  AuthService* service = &auth;
  // The closure holds a pointer to the service, not the dialog's caller, so the service must live
  // as long as the dialog can be open. The dialog's bool result is dropped: send() has already
  // dealt with the outcome.
  auto shown = showKModal<bool>(context, [service](ModalContext<bool> ctx) {
    return static_cast<QWidget*>(new ChangePasswordModal(*service, ctx));
  });
  co_await std::move(shown);
}

// ---- Sign out

SignOutButton::SignOutButton(AuthService& auth, AppPrefsNotifier& prefs, Go go, QWidget* parent)
    : QWidget(parent), auth_(&auth), prefs_(&prefs), go_(std::move(go)) {
  setObjectName("sign_out_button");
  setCursor(Qt::PointingHandCursor);
  // Makes Qt send HoverEnter and HoverLeave, which event() turns into the tint.
  setAttribute(Qt::WA_Hover);
  // 16 above and below the icon and label.
  UiScale::bind(this, {.fixedHeight = 16 + 22 + 16});
  // The keyboard and mouseReleaseEvent() lead to the same signOut().
  KeyboardTap::attach(this, [this] { fireAndForget(signOut()); }, {.radius = kCardRadius});
}

bool SignOutButton::event(QEvent* event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
    if (animation_) animation_->stop();
    const double to = event->type() == QEvent::HoverEnter ? 1 : 0;
    animation_ =
        anim::animate(this, tint_, to, kHoverMs, anim::kEaseOut.toEasingCurve(), [this](double v) {
          tint_ = v;
          update();
        });
  }
  return QWidget::event(event);
}

// Accepting the press makes this widget the receiver of the matching release; QWidget's default
// would pass the press on to the parent.
void SignOutButton::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Sliding off the button before letting go cancels the click.
void SignOutButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    fireAndForget(signOut());
  }
}

// Logs out of the preferences first, then turns the session into a guest's; if the first step
// throws, the second does not run. The auth pointer and the toast host are locals because nothing
// checks the guard between the two waits: once begun, the sign-out completes even if the button is
// destroyed meanwhile.
QCoro::Task<void> SignOutButton::signOut() {
  OwnerGuard guard(this);
  // A copy, since navigating may destroy this button, and with it go_, while the function is still
  // running.
  Go go = go_;
  AuthService* auth = auth_;
  QPointer<OverlayHost> messenger = OverlayHost::of(this);
  try {
    auto loggingOut = prefs_->logout();
    co_await std::move(loggingOut);
    auto toGuest = auth->signOutToGuest();
    co_await std::move(toGuest);
  } catch (const std::exception& error) {
    // The user stays where they are and learns why.
    KToast::showOnMessenger(messenger, kSignOutFailedPrefix + QString::fromUtf8(error.what()),
                            KToastType::error);
    co_return;
  }
  // A button that is gone no longer navigates, so a late finish does not pull the user away from
  // another page.
  if (guard && go) go("/");
}

void SignOutButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = UiScale::of(this);
  const double r = kCardRadius * s;
  // A 1-pixel pen is centred on its path, so insetting by half a pixel puts the line on whole
  // pixels inside the widget: a width of 300 gives edges at 0.5 and 299.5.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(tokens::color(tokens::kLine), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(box, r, r);
  // The wash lies over the white fill and reaches 5% red at full hover; halfway, at a tint of 0.5,
  // it is 2.5%.
  if (tint_ > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(redAt(0.05 * tint_));
    p.drawRoundedRect(box, r, r);
  }
  const QString glyph = icons::text(kSignOutGlyph);
  const QFont iconFont = icons::font(20 * s);
  const QFont labelFont = UiScale::font(this, kSignOutLabel);
  const QString label = "Sign out";
  const double iconW = QFontMetricsF(iconFont).horizontalAdvance(glyph);
  const double gap = 8 * s;
  // Icon, gap and label are centred as one block. With a width of 300, an icon of 20, a gap of 8
  // and a label of 60, the icon starts at 106 and the label at 134.
  double x = (width() - iconW - gap - QFontMetricsF(labelFont).horizontalAdvance(label)) / 2;
  p.setPen(tokens::color(tokens::kErrorRed));
  p.setFont(iconFont);
  p.drawText(QRectF(x, 0, iconW, height()), Qt::AlignVCenter | Qt::AlignLeft, glyph);
  x += iconW + gap;
  p.setFont(labelFont);
  p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

// ---- Deletion dialog

DangerButton::DangerButton(const QString& label, QWidget* parent)
    : QAbstractButton(parent), idleLabel_(label) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  UiScale::bind(this, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 14, 600}});
}

// Sets the flag and the text before asking for a new layout, because sizeHint() depends on
// running_. An earlier animation is dropped on every call, so repeated calls do not leave several
// rings turning; the QPointer becomes null once the old one is deleted.
void DangerButton::setRunning(bool running) {
  running_ = running;
  setText(running ? QString("Deleting\u2026") : idleLabel_);
  if (spin_) spin_->deleteLater();
  if (running) {
    // A plain looping animation: the ring turns for as long as the deletion takes.
    spin_ = new QVariantAnimation(this);
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(kTurnMs);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      angle_ = v.toDouble();
      update();
    });
    spin_->start();
    new LoopWhileSeen(this, spin_);
  }
  updateGeometry();
  update();
}

bool DangerButton::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QAbstractButton::event(event);
}

// Reserves room for the wider of the two texts, so the width seldom changes when a deletion
// starts. At scale 1, with "Delete account" 100 wide and "Deleting…" 62, idle needs max(100, 62)
// and running max(100, 62 + 22); both give 100 + 32 = 132.
QSize DangerButton::sizeHint() const {
  const double s = UiScale::of(this);
  const QFontMetricsF metrics(font());
  const double ring = running_ ? (14 + 8) * s : 0;
  const double w = std::max(metrics.horizontalAdvance(idleLabel_),
                            metrics.horizontalAdvance("Deleting\u2026") + ring);
  return {int(std::ceil(w + 2 * 16 * s)), int(std::ceil(36 * s))};
}

void DangerButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = UiScale::of(this);
  // Disabled while not armed, but a running deletion keeps its full colour.
  p.setOpacity(isEnabled() || running_ ? 1.0 : 0.45);
  p.setPen(Qt::NoPen);
  p.setBrush(tokens::color(tokens::kErrorRed));
  p.drawRoundedRect(QRectF(rect()), 10 * s, 10 * s);
  p.setPen(Qt::white);
  const QFontMetricsF metrics(font());
  const double ring = running_ ? 14 * s : 0;
  const double gap = running_ ? 8 * s : 0;
  const double textW = metrics.horizontalAdvance(text());
  double x = (width() - ring - gap - textW) / 2;
  if (running_) {
    const QRectF circle(x, (height() - ring) / 2, ring, ring);
    p.setPen(QPen(Qt::white, 2 * s, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. At angle_
    // 0 the arc starts at the top, at 90 on the right, so a growing angle turns it clockwise; the
    // span of -270 degrees leaves a quarter open. The inset by s is half the pen's width and keeps
    // the stroke inside the ring's box.
    p.drawArc(circle.adjusted(s, s, -s, -s), int((90 - angle_) * 16), -270 * 16);
    x += ring + gap;
  }
  p.setPen(Qt::white);
  p.setFont(font());
  p.drawText(QRectF(x, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

DeleteAccountModal::DeleteAccountModal(ConfirmAction confirm, ModalContext<bool> context,
                                       QWidget* parent)
    : ShadowCard(kDialogRadius, kDialogPadding, parent),
      confirm_(std::move(confirm)),
      context_(context) {
  setObjectName("delete_account_modal");
  auto* text = makePageLabel(
      "This permanently deletes your account and all associated projects. This cannot be "
      "undone.",
      tokens::kBodyMedium, tokens::kInkSecondary, this);
  auto* prompt = makePageLabel("Type DELETE to confirm", kFieldLabel, tokens::kInk, this);
  field_ = styledTextField(kConfirmWord);
  field_->setParent(this);
  field_->setObjectName("delete_confirm_field");
  // armed() compares letter for letter, so the on-screen keyboard is asked not to change case or
  // suggest words.
  field_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  connect(field_, &QLineEdit::textChanged, this, [this] { refreshButtons(); });
  cancel_ = new MBtn(
      "Cancel", MBtnVariant::normal, [this] { context_.dismiss(); }, this);
  cancel_->setObjectName("delete_cancel");
  ModalRoute::markSafeChoice(cancel_);
  delete_ = new DangerButton("Delete account", this);
  delete_->setObjectName("delete_account_confirm");
  connect(delete_, &QAbstractButton::clicked, this, [this] { fireAndForget(run()); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addSpacing(8);
  buttons->addWidget(delete_);
  auto* column = new QVBoxLayout(this);
  column->addWidget(dialogTitle("Delete account", this));
  column->addSpacing(8);
  column->addWidget(text);
  column->addSpacing(16);
  column->addWidget(prompt);
  column->addSpacing(6);
  column->addWidget(field_);
  column->addSpacing(20);
  column->addLayout(buttons);
  setCardWidth(kWidth);
  // Sets the starting state: the field is empty, so the delete button begins disabled.
  refreshButtons();

  // System back closes the dialog like a barrier tap, and does nothing while the deletion runs;
  // it never pops the page beneath.
  if (Router* router = Router::of(context_.widget())) {
    // The guard always answers false, so back never pops anything itself; it only dismisses. The
    // QPointer covers a guard that is called after the dialog has been destroyed.
    router->addPopGuard(context_.route(), [self = QPointer<DeleteAccountModal>(this)] {
      if (self && !self->running_) self->context_.dismiss();
      return false;
    });
  }
}

// Spaces around the word are forgiven but case is not: " DELETE " arms the button, "delete" does
// not.
bool DeleteAccountModal::armed() const { return field_->text().trimmed() == kConfirmWord; }

void DeleteAccountModal::refreshButtons() {
  delete_->setEnabled(armed() && !running_);
  cancel_->setEnabled(!running_);
}

// running_ has to be set before refreshButtons(), which derives both buttons' states from it.
void DeleteAccountModal::setRunning(bool running) {
  running_ = running;
  delete_->setRunning(running);
  // While the deletion runs nothing closes the dialog: not the barrier, Esc, nor Cancel.
  if (ModalRoute* route = context_.route()) route->setBarrierDismissible(!running);
  refreshButtons();
}

// Tests the state itself rather than relying on the disabled button, as it can be called directly.
// The context is copied because the dialog may be destroyed while the action runs.
QCoro::Task<void> DeleteAccountModal::run() {
  if (running_ || !armed()) co_return;
  QPointer<DeleteAccountModal> self(this);
  ModalContext<bool> context = context_;
  setRunning(true);
  try {
    auto confirming = confirm_();
    co_await std::move(confirming);
  } catch (...) {
    // The dialog becomes usable again for another try, and the exception goes on to whoever
    // started the task.
    if (self) setRunning(false);
    throw;
  }
  // An action that succeeded has closed the dialog, so there is nothing to restore. One that
  // reported a failure left it open, and the buttons come back for another attempt.
  if (!self || !context.isOpen()) co_return;
  setRunning(false);
}

// ---- Delete-account card

namespace {

// The deletion dialog's confirm action; every parameter by value, as it outlives the card.
QCoro::Task<void> confirmDeletion(ModalContext<bool> dialog, AuthService* auth,
                                  AppPrefsNotifier* prefs, Go go, QPointer<OverlayHost> messenger) {
  // Returning without closing the dialog is how a failure is signalled: run() then finds it open
  // and enables it again.
  if (!auth->hasBackend()) {
    KToast::show(dialog.widget(), kNoAccountServerMessage, KToastType::error);
    co_return;
  }
  auto deleting = auth->deleteAccount();
  const std::optional<QString> failure = co_await std::move(deleting);
  if (!dialog.isOpen()) co_return;
  if (failure) {
    KToast::show(dialog.widget(), *failure, KToastType::error);
    co_return;
  }
  auto loggingOut = prefs->logout();
  co_await std::move(loggingOut);
  // Checked anew because the logout was another wait; closing is skipped if the dialog has gone,
  // while the navigation and the toast still follow. The toast uses the page's host since the
  // dialog can no longer carry it.
  if (dialog.isOpen()) dialog.close(true);
  if (go) go("/");
  KToast::showOnMessenger(messenger, "Account deleted.", KToastType::success,
                          DeleteAccountButton::kDeletedToastDuration);
}

}  // namespace

DeleteAccountButton::DeleteAccountButton(AuthService& auth, AppPrefsNotifier& prefs, Go go,
                                         QWidget* parent)
    : QWidget(parent), auth_(&auth), prefs_(&prefs), go_(std::move(go)) {
  setObjectName("delete_account_button");
  auto* title = makePageLabel("Delete account", kCardTitle, tokens::kErrorRed, this);
  title->setObjectName("delete_account_title");
  auto* text = makePageLabel(
      "Permanently deletes your account and all associated projects. This action can't be "
      "undone.",
      tokens::kBodyMedium, tokens::kInkSecondary, this);
  auto* open = new OutlineCta({.label = "Delete account",
                               .onPressed = [this] { fireAndForget(openModal()); },
                               .height = 44},
                              this);
  open->setObjectName("delete_account_open");
  open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  column->addWidget(title);
  column->addSpacing(4);
  column->addWidget(text);
  column->addSpacing(12);
  column->addWidget(open);
  // The top margin is the 16 between the sign-out button and the card, which goes with it.
  UiScale::bind(this, {.layoutMargins = QMarginsF(16, 16 + 16, 16, 16), .layoutSpacing = 0});
  refresh();
}

// A hidden widget takes no room in the page's column, so the gap above the card disappears
// together with the card.
void DeleteAccountButton::refresh() {
  const auto user = auth_->currentUser();
  setVisible(user && !user->isAnonymous);
}

// Everything the deletion needs is copied into locals and captured by value, so neither closure
// refers to this card, which the navigation at the end may destroy. The outer closure receives the
// dialog's context, and the inner one binds it into the argument-free action the dialog expects.
QCoro::Task<void> DeleteAccountButton::openModal() {
  QPointer<OverlayHost> messenger = OverlayHost::of(this);
  AuthService* auth = auth_;
  AppPrefsNotifier* prefs = prefs_;
  Go go = go_;
  auto shown = showKModal<bool>(this, [=](ModalContext<bool> ctx) {
    return static_cast<QWidget*>(new DeleteAccountModal(
        [=] { return confirmDeletion(ctx, auth, prefs, go, messenger); }, ctx));
  });
  co_await std::move(shown);
}

void DeleteAccountButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = UiScale::pxF(this, kCardRadius);
  // The box starts below the 16 of gap included in the widget's own height: at scale 1 a card 150
  // high is drawn from 16.5 to 149.5.
  const QRectF box = QRectF(rect()).adjusted(0.5, UiScale::pxF(this, 16) + 0.5, -0.5, -0.5);
  p.setPen(QPen(redAt(0.35), 1));
  p.setBrush(redAt(0.04));
  p.drawRoundedRect(box, r, r);
}

}  // namespace korvane
