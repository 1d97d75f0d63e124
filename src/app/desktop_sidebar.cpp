/*
 * Builds the desktop sidebar from a logo header, one row per navigation entry and a sign-out row,
 * and keeps them in step as it opens and closes. One number drives the geometry: applyWidth takes
 * the logical width and derives the rows' label reveal and the header's centring from it, so
 * animating the width moves them together. updateDisplay starts that animation and the logo's fade
 * when the simulator flag or the expanded flag changes. The selected row follows the navigation
 * shell's index signal, not the tap. Taps run as detached tasks and hold the shell or the widget
 * by QPointer, since either may be gone when a step runs.
 */
#include "app/desktop_sidebar.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/error_hooks.h"
#include "core/log.h"
#include "core/task_helpers.h"
#include "services/auth_service.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "ui/overlay/k_toast.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/shell_logo.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr char32_t kSignOutIcon = 0xF3B0;
constexpr tokens::TextStyle kLabelStyle{tokens::kFamilyShell, 14, 500};

// Null stands for both a missing and an invalid icon; the header then paints nothing in the icon's
// place and works as before.
std::shared_ptr<QSvgRenderer> loadAppIcon() {
  const QString svg = readPackagedSvg(kAppIconAsset);
  if (svg.isEmpty()) return nullptr;
  auto renderer = std::make_shared<QSvgRenderer>(svg.toUtf8());
  if (!renderer->isValid()) {
    logLine("assets", QStringLiteral("the application icon is not a valid SVG"));
    return nullptr;
  }
  return renderer;
}

// The frame's entries show a pointing hand; Tab reaches them and Enter or Space taps them,
// with a focus ring round their `radius` corners.
void makeTapTarget(QAbstractButton* button, double radius) {
  button->setCursor(Qt::PointingHandCursor);
  KeyboardTap::attach(button, {.radius = radius});
}

}  // namespace

// ---- SidebarEntry

SidebarEntry::SidebarEntry(char32_t icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), icon_(icons::text(icon)) {
  setText(label);
  makeTapTarget(this, kRadius);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  applyScale();
}

// The value comes from the sidebar's width and serves as the label's opacity, so a width outside
// 64 to 256 must not push it out of 0..1.
void SidebarEntry::setReveal(double reveal) {
  reveal_ = std::clamp(reveal, 0.0, 1.0);
  update();
}

QSize SidebarEntry::sizeHint() const {
  return UiScale::size(this, {kHeight, kHeight});  // the width comes from the sidebar
}

QSize SidebarEntry::minimumSizeHint() const { return UiScale::size(this, {kHeight, kHeight}); }

// The fixed height and the font are stored results of the scale, so they are computed again at
// each scale event; paintEvent reads the scale afresh and needs only the repaint.
void SidebarEntry::applyScale() {
  setFixedHeight(UiScale::px(this, kHeight));
  setFont(UiScale::font(this, kLabelStyle));
  updateGeometry();
  update();
}

bool SidebarEntry::event(QEvent* event) {
  if (isScaleEvent(event)) applyScale();
  return QAbstractButton::event(event);
}

void SidebarEntry::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  // Called after hovered_ is set, because an override reads hovered() to choose its target.
  hoverChanged();
  update();
  QAbstractButton::enterEvent(event);
}

void SidebarEntry::leaveEvent(QEvent* event) {
  hovered_ = false;
  hoverChanged();
  update();
  QAbstractButton::leaveEvent(event);
}

void SidebarEntry::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = UiScale::of(this);
  const QColor fill = background();
  // An entry at rest has a fully transparent background, so the shape is skipped and the sidebar's
  // white shows through.
  if (fill.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect(), kRadius * s, kRadius * s);
  }
  const QColor ink = foreground();
  // At scale 1 the icon box is 16 square and starts 12 from the left and (40 − 16) / 2 = 12 from
  // the top. It doesn't depend on the row's width, so the icon stays still while the sidebar
  // moves.
  const QRectF iconBox(kIconLeft * s, (height() - kIconPx * s) / 2, kIconPx * s, kIconPx * s);
  p.setPen(ink);
  p.setFont(icons::font(kIconPx * s));
  p.drawText(iconBox, Qt::AlignCenter, icon_);
  if (reveal_ <= 0) return;
  // The label on one line, cut off at the row's end while the sidebar is still opening.
  p.setClipRect(rect());
  p.setOpacity(reveal_);
  p.setFont(font());
  // At scale 1 the label starts at 12 + 16 + 12 = 40. The open row is 256 − 24 = 232 wide and
  // leaves it 192; the collapsed row is 40 wide and leaves 0, and the max keeps a still narrower
  // row from giving a negative width.
  const double left = (kIconLeft + kIconPx + kLabelGap) * s;
  p.drawText(QRectF(left, 0, std::max(0.0, width() - left), height()),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

// ---- SidebarNavItem

SidebarNavItem::SidebarNavItem(const NavDef& entry, QWidget* parent)
    : SidebarEntry(entry.icon, entry.label, parent), entry_(entry) {
  setObjectName(entry.key);
}

// updateSelection calls this on every row at each tab change; the early return limits repaints to
// the rows whose state differs.
void SidebarNavItem::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

// Selection wins over hover, so the selected row looks the same under the pointer.
QColor SidebarNavItem::background() const {
  if (selected_) return tokens::color(kSelectedFill);
  if (hovered()) return tokens::color(kHoverFill);
  return Qt::transparent;
}

QColor SidebarNavItem::foreground() const {
  return tokens::color(selected_ ? kSelectedInk : tokens::kInkSecondary);
}

// ---- SidebarSignOut

SidebarSignOut::SidebarSignOut(QWidget* parent) : SidebarEntry(kSignOutIcon, "Sign out", parent) {
  setObjectName("sidebar_sign_out");
}

// The red's opacity is 20/255 scaled by tint_: none at rest, about 10/255 halfway through the
// hover animation.
QColor SidebarSignOut::background() const {
  return tokens::withOpacity(tokens::kErrorRed, kHoverAlpha * tint_);
}

QColor SidebarSignOut::foreground() const { return tokens::color(tokens::kErrorRed); }

// Starts from the present tint_, so a pointer leaving halfway fades back from there without a
// jump. The running animation is stopped first, or two of them would write tint_ in turn.
void SidebarSignOut::hoverChanged() {
  if (tintAnimation_) tintAnimation_->stop();
  tintAnimation_ = anim::animate(this, tint_, hovered() ? 1.0 : 0.0, kHoverMs,
                                 anim::kEaseOut.toEasingCurve(), [this](double v) {
                                   tint_ = v;
                                   update();
                                 });
}

// ---- SidebarLogoHeader

SidebarLogoHeader::SidebarLogoHeader(std::shared_ptr<QSvgRenderer> appIcon, QWidget* parent)
    : QAbstractButton(parent), appIcon_(std::move(appIcon)) {
  setObjectName("sidebar_logo_header");
  makeTapTarget(this, SidebarEntry::kRadius);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  logo_ = new ShellLogo(kLogoHeight, this);
  // The wordmark covers part of the button; letting mouse events through it makes clicks there
  // count as clicks on the header.
  logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
  logoFade_ = new QGraphicsOpacityEffect(logo_);
  logoFade_->setOpacity(1);
  logoFade_->setEnabled(false);  // drawn plainly while fully shown
  logo_->setGraphicsEffect(logoFade_);
  // The logo takes its new size after this header has seen a change of zoom: placed again then.
  logo_->installEventFilter(this);
  setFixedHeight(UiScale::px(this, kHeight));
}

// Only watches: the event still goes on to the logo. place() moves the logo without resizing it,
// so it can't set off this filter again.
bool SidebarLogoHeader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == logo_ && event->type() == QEvent::Resize) place();
  return QAbstractButton::eventFilter(watched, event);
}

// The fade starts from the present opacity, so a reversal midway continues smoothly. Without
// `animate` the same path is taken with a duration of 0.
void SidebarLogoHeader::setShowLogo(bool logo, bool animate) {
  if (logo == showLogo_) return;
  showLogo_ = logo;
  if (fade_) fade_->stop();
  fade_ =
      anim::animate(this, logoOpacity_, logo ? 1.0 : 0.0, animate ? kFadeMs : 0,
                    QEasingCurve(QEasingCurve::Linear), [this](double v) { setLogoOpacity(v); });
}

// One value drives both pictures: the wordmark takes `opacity` through its effect and paintEvent
// draws the icon at the rest, so 0.25 here means 0.75 there. At 0 the wordmark is hidden
// altogether.
void SidebarLogoHeader::setLogoOpacity(double opacity) {
  logoOpacity_ = opacity;
  logoFade_->setOpacity(opacity);
  logoFade_->setEnabled(opacity < 1);
  logo_->setVisible(opacity > 0);
  update();
}

// Both pictures use centring_: place() moves the wordmark, which is a child widget, and the
// repaint moves the icon, which is painted.
void SidebarLogoHeader::setCentring(double centring) {
  centring_ = std::clamp(centring, 0.0, 1.0);
  place();
  update();
}

QSize SidebarLogoHeader::sizeHint() const { return UiScale::size(this, {kHeight, kHeight}); }

bool SidebarLogoHeader::event(QEvent* event) {
  if (isScaleEvent(event)) {
    setFixedHeight(UiScale::px(this, kHeight));
    place();
  }
  return QAbstractButton::event(event);
}

void SidebarLogoHeader::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  place();
}

void SidebarLogoHeader::place() {
  // Left-aligned at the padding, or centred in the width between the paddings.
  const double pad = UiScale::pxF(this, kPadding);
  // A logo wider than the space between the paddings leaves 0 here and stays at the left padding
  // whatever the centring.
  const double free = std::max(0.0, width() - 2 * pad - logo_->width());
  logo_->move(int(std::lround(pad + centring_ * free / 2)), (height() - logo_->height()) / 2);
}

void SidebarLogoHeader::paintEvent(QPaintEvent*) {
  const double iconOpacity = 1 - logoOpacity_;
  if (!appIcon_ || iconOpacity <= 0) return;
  const double s = UiScale::of(this);
  const double side = kIconSize * s;
  const double pad = kPadding * s;
  // At scale 1 the icon stands at 16 both in the open header (centring 0) and in the 64-wide one,
  // where 64 − 32 − 32 leaves nothing free. Halfway, at width 160, 96 is free and centring is 0.5,
  // so it stands at 16 + 24 = 40.
  const double free = std::max(0.0, width() - 2 * pad - side);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(iconOpacity);
  appIcon_->render(&p, QRectF(pad + centring_ * free / 2, (height() - side) / 2, side, side));
}

// ---- DesktopSidebar

DesktopSidebar::DesktopSidebar(NavigationShell& shell, ShellServices services, QWidget* parent)
    : QWidget(parent),
      shell_(&shell),
      services_(services),
      timers_(services.timers ? *services.timers : TimerSource::system()),
      appIcon_(loadAppIcon()) {
  setObjectName("desktop_sidebar");
  setAttribute(Qt::WA_Hover);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  header_ = new SidebarLogoHeader(appIcon_, this);
  connect(header_, &QAbstractButton::clicked, this, [this] { tapHeader(); });
  column->addWidget(header_);

  entries_ = new QVBoxLayout;
  column->addLayout(entries_);
  for (const NavDef& entry : navEntries()) {
    auto* item = new SidebarNavItem(entry, this);
    // `entry` is a reference into the entries table, so the lambda refers to the table's own
    // element and not to a variable that ends with the loop.
    connect(item, &QAbstractButton::clicked, this, [this, &entry] { tapEntry(entry); });
    entries_->addWidget(item);
    items_.push_back(item);
  }
  // The stretch takes the spare height and so holds the sign-out row at the bottom.
  column->addStretch(1);

  bottom_ = new QVBoxLayout;
  column->addLayout(bottom_);
  signOut_ = new SidebarSignOut(this);
  connect(signOut_, &QAbstractButton::clicked, this, [this] { tapSignOut(); });
  bottom_->addWidget(signOut_);
  applyPadding();

  connect(&shell, &NavigationShell::currentIndexChanged, this, [this] { updateSelection(); });
  // The signal reports later changes only, so the starting tab is read once here. applyWidth comes
  // last because it touches the header, the rows and the sign-out entry, which must all exist.
  updateSelection();
  applyWidth(kExpandedWidth);
}

DesktopSidebar::~DesktopSidebar() = default;  // the pending opening goes with its handle

void DesktopSidebar::setOnSimulator(bool onSimulator, bool animate) {
  if (onSimulator == onSimulator_) return;
  onSimulator_ = onSimulator;
  updateDisplay(animate);
}

void DesktopSidebar::scheduleExpand() {
  // The callback uses `this`, so its handle must stay a member: it goes with the sidebar and takes
  // the pending call along.
  expandTimer_ = timers_.singleShot(kHoverDelayMs, [this] { setExpanded(true); });
}

void DesktopSidebar::collapseNow() {
  // Cancelled before the flag is cleared; a timer left running would open the rail after the
  // pointer had gone.
  expandTimer_.cancel();
  setExpanded(false);
}

void DesktopSidebar::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  updateDisplay(true);
}

// The animation starts from width_, the width reached so far, so closing during an opening turns
// round on the spot. The logo's fade takes 150 ms and ends before the 200 ms resize.
void DesktopSidebar::updateDisplay(bool animate) {
  const bool open = expandedDisplay();
  header_->setShowLogo(open, animate);
  if (resize_) resize_->stop();
  resize_ =
      anim::animate(this, width_, open ? kExpandedWidth : kCollapsedWidth, animate ? kResizeMs : 0,
                    anim::kEaseOut.toEasingCurve(), [this](double w) { applyWidth(w); });
}

// width_ stays in logical pixels, so a scale event can apply it again unchanged. At 160, progress
// is (160 − 64) / (256 − 64) = 0.5: labels at half opacity, the logo halfway to the centre.
void DesktopSidebar::applyWidth(double logicalWidth) {
  width_ = logicalWidth;
  setFixedWidth(UiScale::px(this, logicalWidth));
  // The labels and the logo's place follow the width.
  const double progress = (logicalWidth - kCollapsedWidth) / (kExpandedWidth - kCollapsedWidth);
  for (auto* item : items_) item->setReveal(progress);
  signOut_->setReveal(progress);
  header_->setCentring(1 - progress);
}

void DesktopSidebar::applyPadding() {
  entries_->setContentsMargins(UiScale::margins(this, kEntriesPadding));
  entries_->setSpacing(UiScale::px(this, kEntryGap));
  bottom_->setContentsMargins(UiScale::margins(this, kSignOutPadding));
}

void DesktopSidebar::updateSelection() {
  const int current = shell_ ? shell_->currentIndex() : -1;
  // Rows are matched by their entry's tab, not by their position in the sidebar.
  for (auto* item : items_) item->setSelected(item->entry().tab == current);
}

bool DesktopSidebar::event(QEvent* event) {
  if (isScaleEvent(event)) {
    applyPadding();
    applyWidth(width_);
  }
  return QWidget::event(event);
}

void DesktopSidebar::enterEvent(QEnterEvent* event) {
  if (onSimulator_) scheduleExpand();
  QWidget::enterEvent(event);
}

void DesktopSidebar::leaveEvent(QEvent* event) {
  // Also off the simulator page: a flag left set there would open the rail on the next visit.
  collapseNow();
  QWidget::leaveEvent(event);
}

void DesktopSidebar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // At least one pixel, so the dividing line doesn't vanish at small scales.
  const int line = std::max(1, UiScale::px(this, 1));
  p.fillRect(QRect(width() - line, 0, line, height()), tokens::color(tokens::kLine));
}

void DesktopSidebar::tapHeader() {
  // The step holds the shell weakly and not through `this`, and does nothing if the shell has gone
  // by the time it runs.
  QPointer<NavigationShell> shell = shell_;
  fireAndForget(guardedNav(this, navStep([shell] {
                             if (!shell) return;
                             Router& router = shell->router();
                             if (router.canPop()) {
                               router.pop();
                             } else {
                               router.go("/main");
                             }
                           })));
}

void DesktopSidebar::tapEntry(const NavDef& entry) {
  QPointer<NavigationShell> shell = shell_;
  const NavDef* def = &entry;  // the entries table lives for the whole run
  fireAndForget(guardedNav(this, navStep([shell, def] {
                             if (shell) navTap(*def, *shell);
                           })));
}

void DesktopSidebar::tapSignOut() {
  // The members are copied out, so the coroutine works from its own parameters and never reads the
  // sidebar after a suspension.
  QPointer<QWidget> self(this);
  AppPrefsNotifier* prefs = services_.prefs;
  AuthService* auth = services_.auth;
  fireAndForget(
      guardedNav(this, [self, prefs, auth] { return signOutToLanding(self, prefs, auth); }));
}

// The stored account is cleared before the session changes; if clearing fails, the session step is
// skipped. A null service just leaves out its step.
QCoro::Task<void> signOutToLanding(QPointer<QWidget> context, AppPrefsNotifier* prefs,
                                   AuthService* auth) {
  std::exception_ptr failure;
  try {
    if (prefs) {
      auto clearing = prefs->logout();
      co_await std::move(clearing);
    }
    if (auth) {
      auto signingOut = auth->signOutToGuest();
      co_await std::move(signingOut);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The widget may have been destroyed during the awaits. Then neither the toast nor the
  // navigation has a place to happen, and a failure ends here unshown.
  if (!context) co_return;
  if (failure) {
    KToast::show(context, "Could not sign out: " + describeException(failure), KToastType::error);
    co_return;
  }
  if (Router* router = Router::of(context)) router->go("/");
}

}  // namespace korvane
