/*
 * Draws a round bell button with a red count badge and, on a tap, a popup panel listing the
 * announcements, one row each with its own dismiss button. Changes in the preferences or in the
 * service's list arrive at refresh(), which recounts the badge and, while a panel exists, rebuilds
 * its rows and places it again. Opening and closing share one progress value, anim_, from 0 to 1;
 * applyMotion() turns it into opacity and a vertical offset from panelPos_. open() must fill the
 * body and place the panel before the motion starts, and panel_ stays set until the exit has
 * finished.
 */
#include "screens/dashboard/announcements_bell.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/task_helpers.h"
#include "engine/clock.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/gradient_text.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr char32_t kBellGlyph = 0xF19C;
constexpr double kBellSize = 44;
constexpr double kPanelRadius = 16;
constexpr double kRowPadding = 14;
constexpr double kCloseBox = 28;
constexpr double kHeaderHeight = 48;
constexpr QRgb kBadgeRed = 0xFFEF4444;

const tokens::TextStyle kTitleStyle{tokens::kFamilyShell, 14, 700};
const tokens::TextStyle kBodyStyle{tokens::kFamilyShell, 13, 400};
const tokens::TextStyle kAgeStyle{tokens::kFamilyShell, 11.5, 500};

const SystemClock& systemClock() {
  static const SystemClock clock;
  return clock;
}

QWidget* separator(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, tokens::color(tokens::kLine));
  line->setPalette(pal);
  return line;
}

void setTextColor(QWidget* w, QRgb color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, tokens::color(color));
  w->setPalette(pal);
}

// The panel's white rounded card; its children are the header and the list.
class PanelCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const double s = UiScale::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tokens::color(tokens::kLine), 1));
    p.setBrush(Qt::white);
    // Half a pixel in from each edge, the 1 px pen covers whole pixels and the outline is not cut
    // off at the widget's border.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius * s,
                      kPanelRadius * s);
  }
};

}  // namespace

// ---- AnnouncementRow ----

AnnouncementRow::AnnouncementRow(Announcement announcement, QString age,
                                 std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), announcement_(std::move(announcement)), age_(std::move(age)) {
  setObjectName("announcement_row_" + announcement_.id);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* close = new QToolButton(this);
  close->setObjectName("announcement_dismiss");
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setText(icons::textNamed("close"));
  close->setToolTip("Dismiss");
  close->setStyleSheet(
      "QToolButton { border: none; background: transparent; color: #94A3B8; }"
      "QToolButton:hover { color: #071123; }");
  QObject::connect(close, &QToolButton::clicked, this, [onDismiss = std::move(onDismiss)] {
    if (onDismiss) onDismiss();
  });
  close_ = close;
}

// Width left for text beside the dismiss button: both paddings, the button and a gap of 6 come
// off. At scale 1 that is 14 + 14 + 28 + 6 = 62, so a 360 px row wraps at 298. The floor of 1
// keeps a very narrow row from asking for a zero or negative width.
double AnnouncementRow::textWidth(double width) const {
  const double s = UiScale::of(this);
  return std::max(1.0, width - (2 * kRowPadding + kCloseBox + 6) * s);
}

// Wraps the texts and adds up the row's height; paintEvent() steps down by the same amounts, so a
// changed gap must change in both. With line heights 18, 17 and 15 at scale 1, one title line and
// two body lines give 28 + 18 + 3 + 34 + 6 + 15 = 104. The title has no line limit, and an empty
// body drops its gap of 3 too.
AnnouncementRow::Layout AnnouncementRow::layoutFor(double width) const {
  const double s = UiScale::of(this);
  const double w = textWidth(width);
  Layout l;
  l.title = layoutTextLines(announcement_.title, fonts::make(kTitleStyle, s), w, std::nullopt);
  l.body = announcement_.body.isEmpty()
               ? QStringList{}
               : layoutTextLines(announcement_.body, fonts::make(kBodyStyle, s), w, kBodyMaxLines);
  const double titleH = QFontMetricsF(fonts::make(kTitleStyle, s)).lineSpacing();
  const double bodyH = QFontMetricsF(fonts::make(kBodyStyle, s)).lineSpacing();
  const double ageH = QFontMetricsF(fonts::make(kAgeStyle, s)).lineSpacing();
  l.height = 2 * kRowPadding * s + titleH * l.title.size() +
             (l.body.isEmpty() ? 0 : 3 * s + bodyH * l.body.size()) + 6 * s + ageH;
  return l;
}

QStringList AnnouncementRow::bodyLines() const { return layoutFor(width()).body; }

int AnnouncementRow::heightForWidth(int width) const {
  return int(std::ceil(layoutFor(width).height));
}

QSize AnnouncementRow::sizeHint() const {
  const int w = UiScale::px(this, AnnouncementsBell::kMaxPanelWidth);
  return {w, heightForWidth(w)};
}

bool AnnouncementRow::event(QEvent* event) {
  if (isScaleEvent(event)) {
    close_->setFont(icons::font(18 * UiScale::of(this)));
    updateGeometry();
  }
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
  return QWidget::event(event);
}

void AnnouncementRow::resizeEvent(QResizeEvent*) {
  const double s = UiScale::of(this);
  close_->setFont(icons::font(18 * s));
  const int box = UiScale::px(this, kCloseBox);
  close_->setGeometry(width() - UiScale::px(this, kRowPadding - 4) - box,
                      UiScale::px(this, kRowPadding - 4), box, box);
}

void AnnouncementRow::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (underMouse()) p.fillRect(rect(), QColor(15, 146, 247, 12));
  const Layout l = layoutFor(width());
  const double left = kRowPadding * s;
  const double w = textWidth(width());
  double y = kRowPadding * s;
  auto drawLines = [&](const QStringList& lines, const tokens::TextStyle& style, QRgb color) {
    const QFont font = fonts::make(style, s);
    const double h = QFontMetricsF(font).lineSpacing();
    p.setFont(font);
    p.setPen(tokens::color(color));
    for (const QString& line : lines) {
      p.drawText(QRectF(left, y, w, h), Qt::AlignLeft | Qt::AlignVCenter, line);
      y += h;
    }
  };
  drawLines(l.title, kTitleStyle, tokens::kInk);
  if (!l.body.isEmpty()) {
    y += 3 * s;
    drawLines(l.body, kBodyStyle, tokens::kInkSecondary);
  }
  y += 6 * s;
  drawLines({age_}, kAgeStyle, tokens::kSlate400);
}

// ---- AnnouncementsBell ----

AnnouncementsBell::AnnouncementsBell(AppPrefsNotifier& prefs, QString appVersion,
                                     const Clock* clock, QWidget* parent)
    : QWidget(parent),
      prefs_(&prefs),
      appVersion_(std::move(appVersion)),
      clock_(clock ? clock : &systemClock()),
      badge_(new QLabel(this)) {
  setObjectName("announcements_bell");
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  KeyboardTap::attach(this, [this] { toggle(); },
                      {.radius = kBellSize / 2 - 2, .inset = QMarginsF(2, 2, 2, 2)});
  badge_->setObjectName("announcements_badge");
  badge_->setAlignment(Qt::AlignCenter);
  badge_->setTextFormat(Qt::PlainText);
  badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The mask drops the alpha byte, and padding to six hex digits keeps the colour valid:
  // 0xFFEF4444 becomes #ef4444.
  badge_->setStyleSheet(QString("QLabel { background: #%1; color: white; border-radius: 8px; }")
                            .arg(kBadgeRed & 0xFFFFFF, 6, 16, QChar('0')));
  prefsSub_ = prefs.addListener([this] { refresh(); });
  listSub_ = AnnouncementsService::instance().announcements().addListener([this] { refresh(); });
  refresh();
}

// Deleting the panel's parent takes the panel with it. The exit callback from open() captures this
// bell, so the panel must not stay behind to use it.
AnnouncementsBell::~AnnouncementsBell() {
  // Gone with the page: the panel leaves at once, without its exit.
  if (panel_) delete panel_->parentWidget();
}

QSize AnnouncementsBell::sizeHint() const { return UiScale::size(this, {kBellSize, kBellSize}); }

void AnnouncementsBell::setAppVersion(const QString& version) {
  if (appVersion_ == version) return;
  appVersion_ = version;
  refresh();
}

// Unlike visible(), this also passes the product updates switch and the last-seen id, so the
// badge's number need not equal the number of rows.
int AnnouncementsBell::unseenCount() const {
  return unseenAnnouncementCount(AnnouncementsService::instance().announcements().value(),
                                 appVersion_, prefs_->dismissedAnnouncementIds(),
                                 prefs_->productUpdatesNotifications(),
                                 prefs_->announcementsHorizonAt(), prefs_->lastSeenAnnouncementId(),
                                 prefs_->bootstrapWelcomeIds());
}

AnnouncementList AnnouncementsBell::visible() const {
  return visibleAnnouncements(AnnouncementsService::instance().announcements().value(), appVersion_,
                              prefs_->dismissedAnnouncementIds(), prefs_->announcementsHorizonAt(),
                              prefs_->bootstrapWelcomeIds());
}

void AnnouncementsBell::refresh() {
  updateBadge();
  if (panel_) rebuildBody();
}

void AnnouncementsBell::updateBadge() {
  const int unseen = unseenCount();
  badge_->setVisible(unseen > 0);
  if (unseen > 0) {
    const double s = UiScale::of(this);
    badge_->setText(QString::number(unseen));
    badge_->setFont(fonts::make(tokens::kFamilyShell, 10.5, 700, s));
    const int h = UiScale::px(this, 16);
    // At least as wide as high, so one digit sits in a circle and longer numbers stretch it to a
    // pill. At scale 1 a text 6 px wide gives max(16, 16) = 16; one 13 px wide gives 23, placed at
    // x = 44 - 23 = 21.
    const int w =
        std::max(h, int(QFontMetricsF(badge_->font()).horizontalAdvance(badge_->text()) + 10 * s));
    badge_->setStyleSheet(QString("QLabel { background: #%1; color: white; border-radius: %2px; }")
                              .arg(kBadgeRed & 0xFFFFFF, 6, 16, QChar('0'))
                              .arg(h / 2));
    badge_->setGeometry(std::max(0, width() - w), 0, w, h);
  }
}

bool AnnouncementsBell::event(QEvent* event) {
  if (isScaleEvent(event)) {
    updateGeometry();
    refresh();
  }
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
    updateBadge();
    if (panel_) placePanel();
  }
  return QWidget::event(event);
}

// open() installs this on the host's root and the bell's parent, and it stays on after a close,
// hence the test of panel_. The base result is returned, so the watched widget still gets its
// event.
bool AnnouncementsBell::eventFilter(QObject* watched, QEvent* event) {
  // The panel follows the bell: the window's size and the page's layout move it.
  if (panel_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                 event->type() == QEvent::LayoutRequest)) {
    placePanel();
  }
  return QWidget::eventFilter(watched, event);
}

void AnnouncementsBell::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void AnnouncementsBell::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tap) toggle();
}

void AnnouncementsBell::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2 * s, 2 * s, -2 * s, -2 * s);
  p.setPen(QPen(tokens::color(tokens::kLine), 1));
  p.setBrush(QColor(255, 255, 255, 230));
  p.drawEllipse(box);
  p.setFont(icons::font(22 * s));
  p.setPen(tokens::color(tokens::kInk));
  p.drawText(box, Qt::AlignCenter, icons::text(kBellGlyph));
}

void AnnouncementsBell::toggle() {
  // panel_ is still set while the exit runs, so a tap then asks to close again instead of opening
  // a second panel.
  if (panel_) {
    close();
  } else {
    open();
  }
}

void AnnouncementsBell::open() {
  OverlayHost* host = OverlayHost::of(this);
  // Comes before the last-seen id is written: with no place to show the panel, nothing counts as
  // seen.
  if (!host) return;
  const AnnouncementList shown = visible();
  // Done while panel_ is still null, so a refresh set off at once by this write touches only the
  // badge.
  if (!shown.isEmpty()) fireAndForget(prefs_->setLastSeenAnnouncementId(shown.first().id));

  auto* panel = new PanelCard;
  panel->setObjectName("announcements_panel");
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QLabel("Announcements", panel);
  header->setObjectName("announcements_header");
  setTextColor(header, tokens::kInk);
  UiScale::bind(header, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 15, 700},
                         .fixedHeight = kHeaderHeight,
                         .contentsMargins = QMarginsF(kRowPadding, 0, kRowPadding, 0)});
  column->addWidget(header);
  column->addWidget(separator(panel));
  auto* scroll = new QScrollArea(panel);
  scroll->setObjectName("announcements_scroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  body_ = new QWidget;
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(0, 0, 0, 0);
  bodyLayout_->setSpacing(0);
  scroll->setWidget(body_);
  body_->setAutoFillBackground(false);  // setWidget turns it on: the card shows through
  column->addWidget(scroll, 1);
  panel_ = panel;

  settled_ = false;
  // The exit gets the function that takes the popup away and calls it only when the motion back to
  // 0 has ended. The three pointers are cleared after that, so refresh() and placePanel() keep
  // working on the panel while it leaves.
  host->showPopup(panel, this, {.gap = 6, .exit = [this](std::function<void()> remove) {
                                  setSettled(false);
                                  runAnim(0, [this, remove = std::move(remove)] {
                                    remove();
                                    panel_ = nullptr;
                                    body_ = nullptr;
                                    bodyLayout_ = nullptr;
                                  });
                                }});
  UiScale::refresh(panel);  // built without a parent: its labels take the window's scale now
  // Qt moves a filter that is already installed instead of adding it twice, so opening again does
  // not stack them.
  host->root()->installEventFilter(this);
  if (parentWidget()) parentWidget()->installEventFilter(this);
  rebuildBody();
  setSettled(false);
  anim_ = 0;
  runAnim(1, [this] {
    if (!settled_) setSettled(true);
  });
}

void AnnouncementsBell::close() {
  if (!panel_) return;
  // While the exit runs a second close changes nothing.
  if (OverlayHost* host = OverlayHost::of(this)) host->closePopup(panel_);
}

// Moves anim_ from wherever it stands, so a close in mid-opening turns around without a jump. The
// time is cut to the distance left: from 0.4 back to 0 takes 0.4 of kAnimMs. Progress runs
// linearly here because applyMotion() applies the easing; a curve in both places would ease twice.
void AnnouncementsBell::runAnim(double to, std::function<void()> onEnd) {
  if (animation_) animation_->stop();
  animation_ = anim::animate(
      this, anim_, to, int(kAnimMs * std::abs(to - anim_)), QEasingCurve(QEasingCurve::Linear),
      [this](double v) {
        anim_ = v;
        applyMotion();
      },
      std::move(onEnd));
}

// While moving, the panel lets the mouse through and carries an opacity effect; at rest the effect
// is removed, which spares drawing the panel through an off-screen image. An effect already in
// place is kept, so a reversal goes on with the same one.
void AnnouncementsBell::setSettled(bool settled) {
  settled_ = settled;
  if (!panel_) return;
  panel_->setAttribute(Qt::WA_TransparentForMouseEvents, !settled);
  if (settled) {
    panel_->setGraphicsEffect(nullptr);
  } else if (!panel_->graphicsEffect()) {
    panel_->setGraphicsEffect(new QGraphicsOpacityEffect(panel_));
  }
  applyMotion();
}

void AnnouncementsBell::applyMotion() {
  if (!panel_) return;
  const double eased = anim::kEaseOut.valueAt(anim_);
  if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(panel_->graphicsEffect())) {
    fade->setOpacity(eased);
  }
  // The offset is a share of the panel's height that shrinks to 0 as eased reaches 1: for a 200 px
  // panel at eased 0.5 it is -kSlideFraction * 100. Once settled it is exactly 0, whatever anim_
  // holds.
  const int slide =
      settled_ ? 0 : int(std::round(-kSlideFraction * panel_->height() * (1 - eased)));
  panel_->move(panelPos_ + QPoint(0, slide));
}

void AnnouncementsBell::rebuildBody() {
  if (!panel_ || !bodyLayout_) return;
  while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      // Not deleted on the spot: a dismiss click can lead here through the preferences' listener
      // while that row's button is still handling it. Hidden first, as the row stays a child of
      // the body until the event loop deletes it.
      w->deleteLater();
    }
    delete item;
  }
  const AnnouncementList shown = visible();
  if (shown.isEmpty()) {
    auto* empty = new QWidget(body_);
    empty->setObjectName("announcements_empty");
    auto* col = new QVBoxLayout(empty);
    auto* icon = new QLabel(icons::textNamed("notifications_none"), empty);
    icon->setAlignment(Qt::AlignCenter);
    setTextColor(icon, tokens::kSlate300);
    UiScale::bind(icon, {.textStyle = tokens::TextStyle{tokens::kFamilyIcons, 36, 400}});
    auto* text = new QLabel("No announcements", empty);
    text->setObjectName("announcements_empty_text");
    text->setAlignment(Qt::AlignCenter);
    setTextColor(text, tokens::kInkSecondary);
    UiScale::bind(text, {.textStyle = tokens::kBodyMedium});
    col->addWidget(icon);
    col->addWidget(text);
    UiScale::bind(empty, {.layoutMargins = QMarginsF(16, 28, 16, 28), .layoutSpacing = 6});
    bodyLayout_->addWidget(empty);
  } else {
    for (int i = 0; i < shown.size(); ++i) {
      if (i > 0) bodyLayout_->addWidget(separator(body_));
      const Announcement& a = shown[i];
      // The age is worked out now and handed over as text, so a rebuild brings it up to date. The
      // dismiss action holds copies of the id and the preferences pointer, since shown is gone
      // when it runs.
      bodyLayout_->addWidget(new AnnouncementRow(
          a, announcements::relativeTime(a.publishedAt, *clock_),
          [prefs = prefs_, id = a.id] { fireAndForget(prefs->dismissAnnouncement(id)); }, body_));
    }
  }
  // Takes up spare height so the rows stay at the top; it has no widget, which is why the loops
  // over the layout test for one.
  bodyLayout_->addStretch();
  // Widgets created under a parent that is already visible start hidden, as happens when an open
  // panel is rebuilt.
  for (int i = 0; i < bodyLayout_->count(); ++i) {
    if (QWidget* w = bodyLayout_->itemAt(i)->widget()) w->show();
  }
  placePanel();
}

void AnnouncementsBell::placePanel() {
  if (!panel_ || !bodyLayout_) return;
  OverlayHost* host = OverlayHost::of(this);
  if (!host) return;
  QWidget* root = host->root();
  const int width =
      std::min(int(kPanelWidthFraction * root->width()), UiScale::px(this, kMaxPanelWidth));
  // The body's own height: the rows at this width, the separators and the empty state.
  int content = UiScale::px(this, kHeaderHeight) + 1;
  for (int i = 0; i < bodyLayout_->count(); ++i) {
    QWidget* w = bodyLayout_->itemAt(i)->widget();
    if (!w) continue;
    // A separator has no size hint of its own (-1) but a fixed height of 1, so the larger of the
    // two counts it right.
    content += w->hasHeightForWidth() ? w->heightForWidth(width)
                                      : std::max(w->sizeHint().height(), w->minimumHeight());
  }
  const int height = std::min(content + 2, int(kPanelHeightFraction * root->height()));
  panel_->setFixedSize(width, height);
  const QPoint bellBottomRight = mapTo(root, QPoint(this->width(), this->height()));
  // Right edges line up unless that would leave the root: with a 360 px panel in an 800 px root, a
  // bell ending at 790 gives x = 430, while one ending at 300 gives -60, raised to 0. The inner
  // max keeps the upper bound from dropping below the lower one, which std::clamp requires.
  const int x = std::clamp(bellBottomRight.x() - width, 0, std::max(0, root->width() - width));
  // Only the resting place is stored; applyMotion() adds the current slide, so a panel placed
  // again in mid-animation keeps its motion.
  panelPos_ = QPoint(x, bellBottomRight.y() + UiScale::px(this, 6));
  applyMotion();
}

}  // namespace korvane
