/*
 * Implements round press buttons and the white bar that lines them up. The base button handles the
 * mouse, the shrink animation and the centring, and leaves the face to paintFace() in the derived
 * classes. A tap on the bar goes to the controller or to the page's callback; the run button's
 * look comes back separately, through the scene notifier. Sizes are given unscaled and bound to
 * the UI scale, while the shadows are rescaled by hand on scale events.
 */
#include "workspace/phone/fab_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "state/sim_controller.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/toolbar.h"

namespace korvane {

namespace {

constexpr QRgb kPaleRed = 0xFFFEF2F2;
constexpr QRgb kRed = 0xFFDC2626;
constexpr QRgb kPaleGreen = 0xFFF0FDF4;
constexpr QRgb kGreen = 0xFF16A34A;
constexpr QRgb kAddTop = 0xFF3894F7;
constexpr QRgb kAddBottom = 0xFF1348D0;
const BoxShadow kAddGlow{QColor::fromRgba(0x661348D0), QPointF(0, 4), 12};
// The alpha of 26 out of 255 makes the black shadow about 10 % opaque.
const BoxShadow kBarShadow{QColor(0, 0, 0, 26), QPointF(0, 2), 10};
constexpr QMarginsF kBarPadding{12, 6, 12, 6};

// Leaves the painter without a pen, so whatever is drawn next on the face has to set its own.
void paintDisc(QPainter& p, double side, const QBrush& fill) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(QRectF(0, 0, side, side));
}

// `side` is already in scaled pixels, while `logicalPx` is unscaled and goes through UiScale for
// the widget `w`.
void paintGlyph(QPainter& p, const QWidget* w, double side, const QString& glyph, double logicalPx,
                QRgb color) {
  p.setFont(UiScale::font(w, icons::font(logicalPx), logicalPx));
  p.setPen(QColor::fromRgba(color));
  p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, glyph);
}

// A shadow drawn by the widget's effect follows the widget's UI scale.
void followScale(QWidget* widget, QEvent* event) {
  if (!isScaleEvent(event)) return;
  // The cast gives null for a widget without an effect or with one of another kind, so the base
  // button can call this for buttons that have no shadow.
  if (auto* shadow = dynamic_cast<BoxShadowEffect*>(widget->graphicsEffect()))
    shadow->setUiScale(UiScale::of(widget));
}

}  // namespace

// ---- FabPressButton

FabPressButton::FabPressButton(const QString& key, double diameter, std::function<void()> onTap,
                               QWidget* parent, double pressedScale)
    : QWidget(parent), onTap_(std::move(onTap)), pressedScale_(pressedScale) {
  setObjectName(key);
  setCursor(Qt::PointingHandCursor);
  UiScale::bind(this, {.fixedSize = QSizeF(diameter, diameter)});
}

// The animation starts from the scale reached so far, not from an end value. A release halfway
// through the shrink, at 0.96, grows back from 0.96 without a jump. The running animation is
// stopped first, or two of them would write scale_ in turn.
void FabPressButton::setPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  if (pressAnim_) pressAnim_->stop();
  pressAnim_ = anim::animate(this, scale_, pressed ? pressedScale_ : 1.0, kPressMs,
                             QEasingCurve(QEasingCurve::Linear), [this](double v) {
                               scale_ = v;
                               update();
                             });
}

void FabPressButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  // Moving to the centre, scaling and moving back by half the side shrinks the face about its
  // middle. At a side of 40 and a scale of 0.92 the disc is 36.8 across, inset by 1.6 all round;
  // the widget and its hit area keep their full size.
  p.translate(width() / 2.0, height() / 2.0);
  p.scale(scale_, scale_);
  p.translate(-side / 2, -side / 2);
  paintFace(p, side);
}

bool FabPressButton::event(QEvent* event) {
  followScale(this, event);
  return QWidget::event(event);
}

// Accepted for every mouse button, so a press here does not pass on to the parent widget; only the
// left one arms the tap.
void FabPressButton::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) setPressed(true);
}

void FabPressButton::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Leaving the button cancels the tap.
  if (pressed_ && !rect().contains(event->position().toPoint())) setPressed(false);
}

void FabPressButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Worked out before setPressed(false), which clears the flag it reads. The callback runs last,
  // when the button is already back in its released state.
  const bool tapped = pressed_ && rect().contains(event->position().toPoint());
  setPressed(false);
  if (tapped && onTap_) onTap_();
}

// ---- FabRunBtn

FabRunBtn::FabRunBtn(bool running, std::function<void()> onTap, QWidget* parent)
    : FabPressButton("fab_run", kDiameter, std::move(onTap), parent), running_(running) {}

// Changes the look only and calls nothing, so following the scene cannot start or stop the
// simulation.
void FabRunBtn::setRunning(bool running) {
  if (running_ == running) return;
  running_ = running;
  update();
}

void FabRunBtn::paintFace(QPainter& p, double side) const {
  paintDisc(p, side, QColor::fromRgba(running_ ? kPaleRed : kPaleGreen));
  // The icon is scaled apart from the disc and then centred: at scale 1 the offset is (40 - 20) /
  // 2 = 10 on both axes.
  const double icon = UiScale::pxF(this, kIconPx);
  p.translate((side - icon) / 2, (side - icon) / 2);
  if (running_) {
    StopSquarePainter(QColor::fromRgba(kRed)).paint(p, QSizeF(icon, icon));
  } else {
    TrianglePainter(QColor::fromRgba(kGreen)).paint(p, QSizeF(icon, icon));
  }
}

// ---- FabBtn

FabBtn::FabBtn(const QString& key, const QString& glyph, std::function<void()> onTap,
               QRgb background, QRgb icon, QWidget* parent)
    : FabPressButton(key, kDiameter, std::move(onTap), parent),
      glyph_(glyph),
      background_(background),
      icon_(icon) {}

void FabBtn::paintFace(QPainter& p, double side) const {
  paintDisc(p, side, QColor::fromRgba(background_));
  paintGlyph(p, this, side, glyph_, kIconPx, icon_);
}

// ---- FabAddBtn

FabAddBtn::FabAddBtn(std::function<void()> onTap, QWidget* parent)
    : FabPressButton("fab_add", kDiameter, std::move(onTap), parent) {
  // A corner radius of half the diameter, 22, makes the shadow a circle like the disc. The widget
  // takes ownership of the effect.
  auto* glow = new BoxShadowEffect(kAddGlow, kDiameter / 2, this);
  setGraphicsEffect(glow);
}

void FabAddBtn::paintFace(QPainter& p, double side) const {
  const LinearGradientSpec gradient{QColor::fromRgba(kAddTop), QColor::fromRgba(kAddBottom)};
  paintDisc(p, side, gradient.over(QRectF(0, 0, side, side)));
  p.setPen(Qt::white);
  p.setFont(UiScale::font(this, tokens::TextStyle{tokens::kFamilyInterface, kPlusPx, 400}));
  p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QStringLiteral("+"));
}

// ---- FabSep

FabSep::FabSep(QWidget* parent) : QWidget(parent) {
  setObjectName("fab_sep");
  UiScale::bind(this, {.fixedSize = QSizeF(1, 24)});
}

void FabSep::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor::fromRgba(tokens::kRule));
}

// ---- FabBar

FabBar::FabBar(SimController& controller, std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName("fab_bar");
  // Fixed both ways, the bar takes its layout's size hint and does not stretch with its
  // surroundings.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  // The callback reads run_ at the time of the tap, long after this assignment, so it may refer to
  // the button being created here.
  run_ = new FabRunBtn(
      controller.running(),
      [this] {
        // The look follows the scene; the tap follows what it shows.
        if (run_->running()) {
          controller_.stop();
        } else {
          controller_.run();
        }
      },
      this);
  row->addWidget(run_);
  row->addWidget(new FabSep(this), 0, Qt::AlignVCenter);
  row->addWidget(new FabBtn(
      "fab_undo", icons::textNamed("undo"), [this] { controller_.undo(); },
      FabBtn::kDefaultBackground, FabBtn::kDefaultIcon, this));
  row->addWidget(new FabBtn(
      "fab_delete", icons::textNamed("close"), [this] { controller_.deleteSel(); }, kPaleRed, kRed,
      this));
  row->addWidget(new FabSep(this), 0, Qt::AlignVCenter);
  row->addWidget(new FabAddBtn(
      [onAdd = std::move(onAdd)] {
        // An empty callback is allowed; the add button then does nothing.
        if (onAdd) onAdd();
      },
      this));
  // At scale 1 the children take 40 + 1 + 40 + 40 + 1 + 44 = 166, the five gaps 40 and the side
  // padding 24: 230 in all, just within kMaxWidth.
  UiScale::bind(this, {.layoutMargins = kBarPadding, .layoutSpacing = kGap});
  setMaximumWidth(UiScale::px(this, kMaxWidth));
  // The tallest child plus the padding gives a height of 44 + 6 + 6 = 56, so a radius of 28 rounds
  // the shadow's ends like the pill drawn in paintEvent().
  setGraphicsEffect(new BoxShadowEffect(
      kBarShadow, (FabAddBtn::kDiameter + kBarPadding.top() + kBarPadding.bottom()) / 2, this));
  // follow() dereferences run_, so the listener is added only once the button exists. The direct
  // call after it brings the button in line with the scene as it stands now.
  sceneSub_ = controller_.notifier().addListener([this] { follow(); });
  follow();
}

bool FabBar::event(QEvent* event) {
  followScale(this, event);
  return QWidget::event(event);
}

void FabBar::follow() { run_->setRunning(controller_.notifier().scene().running); }

void FabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const double radius = height() / 2.0;
  p.drawRoundedRect(QRectF(rect()), radius, radius);
}

}  // namespace korvane
