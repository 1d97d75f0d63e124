/*
 * Paints the dashboard's cards with QPainter and turns mouse and keyboard input into their
 * actions. HoverCard holds the shared behaviour: enter and leave events drive an eased progress
 * from 0 to 1, and its subclasses read that progress in their paint code to mix colours and move
 * arrows. Sizes are written in logical pixels and multiplied by the UI scale while painting or
 * answering size hints, so a scale change makes a card ask for a new layout. The simulator card
 * keeps its costly drawing in a pixmap, because the pulsing dot on top of it causes frequent small
 * repaints.
 */
#include "screens/dashboard/dashboard_widgets.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "ui/kit/animation.h"
#include "ui/kit/paced_loop.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/app_shell_theme.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr int kHoverMs = 150;

// Code points in the icon font, which drawGlyph selects; they mean nothing in the text fonts.
constexpr char32_t kAccountGlyph = 0xF56E;
constexpr char32_t kArrowUpRightGlyph = 0xF167;
constexpr char32_t kSimulatorGlyph = 0xF262;
constexpr char32_t kArrowRightGlyph = 0xF155;

// Logical pixels, before the UI scale is applied.
constexpr double kStripHeight = 44;
constexpr double kCardHeight = 196;
constexpr double kCardRadius = 20;
constexpr double kCardPadding = 22;
constexpr double kTileHeight = 132;
constexpr double kTileRadius = 16;
constexpr double kTilePadding = 16;
constexpr double kTileLift = 3;
constexpr double kGridGap = 14;

QFont shellFont(double px, int weight, double scale) {
  return fonts::make(tokens::kFamilyShell, px, weight, scale);
}

// `px` must already be scaled, unlike shellFont, which takes the scale as its own argument. The
// painter keeps the glyph's font and pen afterwards, so callers set their own again before drawing
// text.
void drawGlyph(QPainter& p, const QRectF& box, char32_t glyph, double px, const QColor& color) {
  p.setFont(icons::font(px));
  p.setPen(color);
  p.drawText(box, Qt::AlignCenter, icons::text(glyph));
}

}  // namespace

void paintGridLines(QPainter& painter, QSizeF size, const QColor& color, double spacing) {
  painter.setPen(QPen(color, 1));
  // The far edge is included: a width of 50 with a spacing of 22 gives lines at 0, 22 and 44.
  // `spacing` must be above zero, or the loop never ends.
  for (double x = 0; x <= size.width(); x += spacing) {
    painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
  }
  for (double y = 0; y <= size.height(); y += spacing) {
    painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
  }
}

// ---- HoverCard ----

HoverCard::HoverCard(std::function<void()> onTap, double radius, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  // The keyboard path calls the same onTap_ as the mouse path, and both accept a card without an
  // action.
  KeyboardTap::attach(this,
                      [this] {
                        if (onTap_) onTap_();
                      },
                      {.radius = radius});
}

// The size hints depend on the UI scale, so a scale change has to tell the parent layout to ask
// for them again.
bool HoverCard::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void HoverCard::enterEvent(QEnterEvent*) { setHovered(true); }

// Leaving also drops a pending press, so a release that arrives later is not taken for a tap.
void HoverCard::leaveEvent(QEvent*) {
  pressed_ = false;
  setHovered(false);
}

void HoverCard::mousePressEvent(QMouseEvent* event) {
  // Pressing another button while the left one is held clears the flag, which cancels the tap.
  pressed_ = event->button() == Qt::LeftButton;
}

// A tap is a left press and a left release that both land on the card; dragging off before letting
// go cancels it.
void HoverCard::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Reset before the action runs, since the action may do anything, and no member is touched once
  // it returns.
  pressed_ = false;
  if (tap && onTap_) onTap_();
}

void HoverCard::setHovered(bool hovered) {
  // A repeated state must not restart the animation.
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  if (animation_) animation_->stop();
  // Starts from the present progress_ rather than from an end, so a reversal does not jump:
  // leaving at 0.4 eases from 0.4 down to 0.
  animation_ = anim::animate(
      this, progress_, hovered ? 1.0 : 0.0, kHoverMs, anim::kEaseInOut.toEasingCurve(),
      [this](double v) {
        progress_ = v;
        // Applies to cards that carry a shadow effect, as QuickActionTile does; the shadow fades
        // in step with the hover progress.
        if (auto* effect = dynamic_cast<BoxShadowEffect*>(graphicsEffect())) {
          effect->setShadowOpacity(v);
        }
        update();
      },
      [this] { animation_ = nullptr; });
}

// ---- StatusStrip ----

StatusStrip::StatusStrip(std::function<void()> onTap, QWidget* parent)
    : HoverCard(std::move(onTap), kStripHeight / 2, parent) {
  setObjectName("status_strip");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height is binding because the vertical policy is Fixed; the width is just a starting wish,
// as the strip expands.
QSize StatusStrip::sizeHint() const { return UiScale::size(this, {320, kStripHeight}); }

// A repaint is enough: the texts are picked while painting and the size hint does not depend on
// them.
void StatusStrip::setAccountServer(bool accountServer) {
  accountServer_ = accountServer;
  update();
}

QString StatusStrip::lead() const {
  return accountServer_ ? QStringLiteral("Create free account") : QStringLiteral("Guest mode");
}

QString StatusStrip::tail() const {
  return accountServer_ ? QStringLiteral(" — Stay connected")
                        : QStringLiteral(" — Projects saved on this computer");
}

void StatusStrip::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the one-pixel outline inside the widget and centred on whole
  // pixels, so it stays sharp.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double r = box.height() / 2;
  p.setPen(QPen(mixColors(tokens::color(tokens::kLine), tokens::color(tokens::kSkyBlue),
                          0.5 * hoverProgress()),
                1));
  p.setBrush(QColor(255, 255, 255, 220));
  p.drawRoundedRect(box, r, r);

  const QRectF icon(box.left() + 6 * s, box.top() + 6 * s, box.height() - 12 * s,
                    box.height() - 12 * s);
  p.setPen(Qt::NoPen);
  p.setBrush(brandGradient().over(icon));
  p.drawEllipse(icon);
  drawGlyph(p, icon, kAccountGlyph, 16 * s, Qt::white);

  const double arrowBox = 20 * s;
  // On hover the arrow moves up and to the right by as much as 2 logical pixels. The text's room
  // is measured to the arrow's left edge, so it grows by the same amount.
  const double shift = 2 * s * hoverProgress();
  const QRectF arrow(box.right() - 14 * s - arrowBox + shift,
                     box.center().y() - arrowBox / 2 - shift, arrowBox, arrowBox);
  drawGlyph(p, arrow, kArrowUpRightGlyph, 18 * s, tokens::color(tokens::kBrandBlue));

  const QFont bold = shellFont(14, 700, s), plain = shellFont(14, 500, s);
  const QString lead = this->lead();
  const QString tail = this->tail();
  const double left = icon.right() + 10 * s;
  // The lead has first claim on the room and the tail gets the rest: with a room of 200 and a lead
  // of 140, the tail is elided to 60. In a very narrow strip the room is held at 0 instead of
  // going negative.
  const double room = std::max(0.0, arrow.left() - 8 * s - left);
  const double leadWidth = std::min(QFontMetricsF(bold).horizontalAdvance(lead), room);
  p.setFont(bold);
  p.setPen(tokens::color(tokens::kInk));
  p.drawText(QRectF(left, box.top(), leadWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(bold).elidedText(lead, Qt::ElideRight, room));
  p.setFont(plain);
  p.setPen(tokens::color(tokens::kInkSecondary));
  const double tailRoom = std::max(0.0, room - leadWidth);
  p.drawText(QRectF(left + leadWidth, box.top(), tailRoom, box.height()),
             Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(plain).elidedText(tail, Qt::ElideRight, tailRoom));
}

// ---- PulsingDot ----

PulsingDot::PulsingDot(QColor color, double diameter, TimerSource& timers, QWidget* parent)
    : QWidget(parent), color_(color), diameter_(diameter), timers_(timers) {
  setObjectName("pulsing_dot");
  // Clicks on the dot go to the widget beneath, so a card stays tappable there.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

int PulsingDot::opacityStep(int ms) {
  const int period = 2 * kHalfPeriodMs;
  // The second remainder brings negative times into range: -375 becomes 1125 in the 1500 ms
  // period.
  const int t = ((ms % period) + period) % period;
  // A triangle wave, rising for the first half and falling for the second: 375 and 1125 both give
  // 0.5. Easing and rounding then turn it into a whole step.
  const double half =
      t < kHalfPeriodMs ? double(t) / kHalfPeriodMs : double(period - t) / kHalfPeriodMs;
  return int(std::lround(anim::kEaseInOut.valueAt(half) * kOpacitySteps));
}

double PulsingDot::opacityAt(int ms) {
  // Step 4 gives 1 - 0.6 * 4 / 8 = 0.7 and step 8 gives 0.4. The product comes first, so the
  // division is not done between two integers, which would drop the fraction.
  return 1.0 - (1.0 - kMinOpacity) * opacityStep(ms) / kOpacitySteps;
}

bool PulsingDot::pulsing() const { return ctrl_ && ctrl_->running(); }

QSize PulsingDot::sizeHint() const { return UiScale::size(this, {diameter_, diameter_}); }

void PulsingDot::showEvent(QShowEvent*) {
  // One loop serves the dot for good, so later showings leave it alone. When animations have no
  // duration, ctrl_ stays null, the opacity stays 1.0 and the next showing checks again.
  if (ctrl_ || anim::scaledDuration(2 * kHalfPeriodMs) <= 0) return;  // without durations: opaque
  ctrl_ = new PacedLoop(
      this,
      {.periodMs = 2 * kHalfPeriodMs,
       .frameMs = PacedLoop::kFastestPulseMs,
       .step = &PulsingDot::opacityStep},
      [this] {
        opacity_ = opacityAt(ctrl_->phaseMs());
        repaint();  // the dot's own rectangle; the card under it paints from its cache
      },
      timers_);
}

void PulsingDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity_);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  // The circle fills the smaller side of the actual widget and is centred in it; diameter_ matters
  // just for the size hint.
  const double d = std::min(width(), height());
  p.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
}

// ---- FeaturedSimulatorCard ----

FeaturedSimulatorCard::FeaturedSimulatorCard(std::function<void()> onTap, TimerSource& timers,
                                             QWidget* parent)
    : HoverCard(std::move(onTap), kCardRadius, parent),
      dot_(new PulsingDot(tokens::color(tokens::kLive), 8, timers, this)) {
  setObjectName("featured_simulator_card");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize FeaturedSimulatorCard::sizeHint() const { return UiScale::size(this, {400, kCardHeight}); }

void FeaturedSimulatorCard::resizeEvent(QResizeEvent*) {
  const double s = UiScale::of(this);
  const QSize dot = UiScale::size(this, {8, 8});
  // Inside the "Live engine ready" pill at the bottom left.
  dot_->setGeometry(int((kCardPadding + 12) * s), int(height() - (kCardPadding + 15) * s),
                    dot.width(), dot.height());
}

void FeaturedSimulatorCard::paintEvent(QPaintEvent* event) {
  const double s = UiScale::of(this);
  const qreal dpr = devicePixelRatioF();
  // The first paint always renders, as the pixmap starts out empty. Whatever paintBackdrop comes
  // to depend on must be tested here too, or the card keeps showing the old picture.
  if (backdrop_.size() != size() * dpr || backdrop_.devicePixelRatio() != dpr ||
      backdropScale_ != s) {
    backdrop_ = QPixmap(size() * dpr);
    backdrop_.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents, and the corners outside the rounded shape are never
    // painted.
    backdrop_.fill(Qt::transparent);
    QPainter cache(&backdrop_);
    paintBackdrop(cache);
    backdropScale_ = s;
    ++backdropRenders_;
  }
  QPainter p(this);
  const QRect area = event->rect();
  // The source rectangle is in device pixels and the target in logical ones: at a ratio of 2, an
  // area at 34, 159 is read from 68, 318.
  p.drawPixmap(area, backdrop_, QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr));
  const QRectF arrow = arrowRect();
  // The dot's frames end here, since their area does not reach the arrow.
  if (!arrow.intersects(area)) return;
  p.setRenderHint(QPainter::Antialiasing);
  drawGlyph(p, arrow, kArrowRightGlyph, 24 * s, Qt::white);
}

QRectF FeaturedSimulatorCard::arrowRect() const {
  const double s = UiScale::of(this);
  const double pad = kCardPadding * s;
  // Hovering slides the arrow 4 logical pixels into the right padding: at scale 1 and a width of
  // 400 its left edge goes from 350 to 354.
  return QRectF(width() - pad - 28 * s + 4 * s * hoverProgress(), pad + 10 * s, 28 * s, 28 * s);
}

// Everything but the arrow, which slides while the card is hovered.
void FeaturedSimulatorCard::paintBackdrop(QPainter& p) const {
  const double s = UiScale::of(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  QPainterPath shape;
  shape.addRoundedRect(box, kCardRadius * s, kCardRadius * s);
  // The clip rounds the corners of everything drawn after it, the grid image included.
  p.setClipPath(shape);
  p.fillPath(shape, primaryGradient().over(box));

  // The grid shows near the top right and fades towards the opposite corner.
  {
    // The grid needs an image of its own: DestinationIn scales the alpha of what is already there,
    // and used directly on the card it would wipe out the gradient too.
    QImage grid(size(), QImage::Format_ARGB32_Premultiplied);
    grid.fill(Qt::transparent);
    QPainter g(&grid);
    paintGridLines(g, QSizeF(size()), QColor(255, 255, 255, 46), kGridLineSpacing * s);
    g.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // Lines are at full strength in the top right corner and gone at a distance of 60% of the
    // card's width.
    QRadialGradient fade(box.topRight(), box.width() * 0.6);
    fade.setColorAt(0, Qt::white);
    fade.setColorAt(1, Qt::transparent);
    g.fillRect(box, fade);
    g.end();
    p.drawImage(0, 0, grid);
  }

  const double pad = kCardPadding * s;
  const QRectF tile(pad, pad, 48 * s, 48 * s);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 51));
  p.drawRoundedRect(tile, 14 * s, 14 * s);
  drawGlyph(p, tile, kSimulatorGlyph, 26 * s, Qt::white);

  const QFont title = fonts::make(tokens::kFamilyHeading, 22, 700, s);
  const QFont line = shellFont(14, 500, s);
  const double textWidth = box.width() - 2 * pad;
  double y = tile.bottom() + 14 * s;
  p.setPen(Qt::white);
  p.setFont(title);
  const QFontMetricsF tm(title);
  p.drawText(QRectF(pad, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             tm.elidedText("Circuit Simulator", Qt::ElideRight, textWidth));
  y += tm.height() + 4 * s;
  p.setFont(line);
  p.setPen(QColor(255, 255, 255, 225));
  const QFontMetricsF lm(line);
  p.drawText(QRectF(pad, y, textWidth, lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             lm.elidedText("Wire live circuits. Run real voltage & current simulations.",
                           Qt::ElideRight, textWidth));

  const QFont pillFont = shellFont(12, 600, s);
  const QFontMetricsF pm(pillFont);
  const QString pillText = QStringLiteral("Live engine ready");
  // The width is 12 of padding, 8 for the dot, 8 of gap, the text and 12 of padding. The dot is a
  // child widget placed by resizeEvent, so here its place is left blank.
  const QRectF pill(pad, box.height() - pad - 26 * s,
                    (12 + 8 + 8 + 12) * s + pm.horizontalAdvance(pillText), 26 * s);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 46));
  p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  p.setFont(pillFont);
  p.setPen(Qt::white);
  p.drawText(pill.adjusted((12 + 8 + 8) * s, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, pillText);
}

// ---- QuickActionTile ----

QuickActionTile::QuickActionTile(QuickAction action, QWidget* parent)
    : HoverCard(action.onTap, kTileRadius, parent), action_(std::move(action)) {
  // The base class has copied onTap before `action` is moved from, so from here on the key must be
  // read from action_.
  setObjectName(action_.key);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* effect = new BoxShadowEffect(AppShellTheme::shadowTileHover(), kTileRadius, this);
  // Starts invisible; HoverCard raises the opacity with the hover progress. The widget takes
  // ownership of the effect.
  effect->setShadowOpacity(0);
  setGraphicsEffect(effect);
}

QSize QuickActionTile::sizeHint() const { return UiScale::size(this, {180, kTileHeight}); }

void QuickActionTile::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  if (auto* effect = dynamic_cast<BoxShadowEffect*>(graphicsEffect())) effect->setUiScale(s);
  const double h = hoverProgress();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double lift = kTileLift * s;
  // The widget is 3 logical pixels taller than the tile to leave room for the lift. At scale 1 the
  // top inset goes from 3.5 to 0.5 and the bottom one from 0.5 to 3.5, so the tile moves up
  // without changing height.
  const QRectF box = QRectF(rect()).adjusted(0.5, lift - lift * h + 0.5, -0.5, -lift * h - 0.5);
  p.setPen(
      QPen(mixColors(tokens::color(tokens::kLine), tokens::color(tokens::kSkyBlue), 0.6 * h), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(box, kTileRadius * s, kTileRadius * s);

  const double pad = kTilePadding * s;
  const QRectF icon(box.left() + pad, box.top() + pad, 40 * s, 40 * s);
  p.setPen(Qt::NoPen);
  p.setBrush(primaryGradient().over(icon));
  p.drawRoundedRect(icon, 12 * s, 12 * s);
  drawGlyph(p, icon, action_.glyph, 20 * s, Qt::white);

  const QRectF arrow(box.right() - pad - 20 * s, icon.top() + 10 * s, 20 * s, 20 * s);
  drawGlyph(p, arrow, kArrowRightGlyph, 18 * s,
            mixColors(tokens::color(tokens::kSlate400), tokens::color(tokens::kBrandBlue), h));

  const QFont title = shellFont(15, 700, s), sub = shellFont(12.5, 500, s);
  const QFontMetricsF tm(title), sm(sub);
  const double width = box.width() - 2 * pad;
  // Text is stacked upwards from the bottom edge, subtitle first, while the icon hangs from the
  // top. Both are measured from `box`, so they rise with it.
  const double subTop = box.bottom() - pad - sm.height();
  const double titleTop = subTop - 2 * s - tm.height();
  p.setFont(title);
  p.setPen(tokens::color(tokens::kInk));
  p.drawText(QRectF(box.left() + pad, titleTop, width, tm.height()),
             Qt::AlignLeft | Qt::AlignVCenter, tm.elidedText(action_.title, Qt::ElideRight, width));
  p.setFont(sub);
  p.setPen(tokens::color(tokens::kInkSecondary));
  p.drawText(QRectF(box.left() + pad, subTop, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             sm.elidedText(action_.subtitle, Qt::ElideRight, width));
}

// ---- QuickActionsGrid ----

namespace {

// A rule from the line colour to transparent.
class FadingRule : public QWidget {
 public:
  using QWidget::QWidget;
  // The width is a minimum wish; the header's stretch factor gives the rule the space left beside
  // the caption.
  QSize sizeHint() const override { return {10, 1}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, tokens::color(tokens::kSlate300));
    g.setColorAt(1, Qt::transparent);
    // Centred vertically, as the layout may make the widget taller than its one-pixel line.
    p.fillRect(QRectF(0, height() / 2.0 - 0.5, width(), 1), g);
  }
};

}  // namespace

QuickActionsGrid::QuickActionsGrid(std::vector<QuickAction> actions, QWidget* parent)
    : QWidget(parent) {
  setObjectName("quick_actions_grid");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  auto* caption = new QLabel("QUICK ACTIONS", this);
  caption->setObjectName("quick_actions_caption");
  QPalette pal = caption->palette();
  pal.setColor(QPalette::WindowText, tokens::color(tokens::kInkSecondary));
  caption->setPalette(pal);
  UiScale::bind(caption, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 12, 700, 1.2}});
  header->addWidget(caption);
  header->addWidget(new FadingRule(this), 1);
  UiScale::bind(this, {.layoutSpacing = 12});
  column->addLayout(header);
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  // The grid gets a host widget so that its gap of 14 can be bound to the UI scale apart from the
  // column's spacing of 12.
  auto* gridHost = new QWidget(this);
  gridHost->setLayout(grid);
  UiScale::bind(gridHost, {.layoutSpacing = kGridGap});
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // Fills row by row: index 3 lands in row 1, column 1. With an odd count the last row's right
    // cell stays empty.
    grid->addWidget(new QuickActionTile(std::move(actions[i]), gridHost), int(i / 2), int(i % 2));
  }
  // Equal stretch shares the spare width evenly between the columns.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  column->addWidget(gridHost);
}

// ---- BottomCaption ----

BottomCaption::BottomCaption(QWidget* parent)
    : QLabel("Report problems, suggest features or ask anything — we'd love to hear from you.",
             parent) {
  setObjectName("bottom_caption");
  // Keeps QLabel from guessing whether the text is rich text.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  // Lets the sentence break over several lines when the window is narrow.
  setWordWrap(true);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, tokens::color(tokens::kInkSecondary));
  setPalette(pal);
  UiScale::bind(this, {.textStyle = tokens::TextStyle{tokens::kFamilyShell, 13, 500}});
}

}  // namespace korvane
