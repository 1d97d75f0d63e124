/*
 * Builds both buttons on CtaButton, which holds the label, action, hover, press and fade, while
 * the subclasses measure and paint their content. State changes that affect scale or opacity go
 * through refresh, which passes both to the shadow effect and asks for a repaint; paintEvent then
 * applies the same two through beginScaled. Sizes are stored in logical pixels and converted with
 * UiScale where they are used. A subclass must call applyScale in its constructor, as both do
 * here, because that sets the fixed height and the shadow's scale.
 */
#include "ui/widgets/gradient_cta.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr QRgb kHoverFill = 0xFFDAEDFF;
constexpr QRgb kHoverText = 0xFF072869;

QEasingCurve easeOut() { return anim::kEaseOut.toEasingCurve(); }

}  // namespace

CtaButton::CtaButton(QString label, std::function<void()> action, double height, double radius,
                     double inset, const BoxShadow& shadow, QWidget* parent)
    : QWidget(parent),
      height_(height),
      radius_(radius),
      inset_(inset),
      label_(std::move(label)),
      action_(std::move(action)),
      effect_(new BoxShadowEffect(shadow, radius, this)) {
  setGraphicsEffect(effect_);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  KeyboardTap::attach(this,
                      [this] {
                        // Looks action_ up when it runs, so a later setOnPressed takes effect here
                        // too.
                        if (action_) action_();
                      },
                      {.radius = radius});
  // Stretches to a width the parent imposes; shrinks with an elided label rather than overflow.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CtaButton::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  updateGeometry();
  update();
}

void CtaButton::setFadeOpacity(double opacity) {
  fade_ = opacity;
  refresh();
}

// With pressed_ cleared, the mouse release that follows fails the check in mouseReleaseEvent and
// runs no action.
void CtaButton::cancelPress() {
  if (!pressed_) return;
  pressed_ = false;
  animateScale(1.0);
}

QFont CtaButton::labelFont() const {
  return fonts::make(tokens::kFamilyShell, kLabelPx, kLabelWeight, UiScale::of(this));
}

QSize CtaButton::sizeHint() const {
  const double w = contentWidth() + 2 * UiScale::pxF(this, inset_);
  // Rounded up, so that a fraction of a pixel lost from the width does not elide the label.
  return {int(std::ceil(w)), UiScale::px(this, height_)};
}

QSize CtaButton::minimumSizeHint() const {
  // Leaves the content out: a layout may squeeze the button to its two insets, and the label is
  // elided on the way.
  return {UiScale::px(this, 2 * inset_), UiScale::px(this, height_)};
}

void CtaButton::applyScale() {
  setFixedHeight(UiScale::px(this, height_));
  effect_->setUiScale(UiScale::of(this));
  updateGeometry();
  update();
}

// Takes logical pixels. OutlineCta's height animation calls it at each step, so the fixed height
// and the layout follow the animation.
void CtaButton::setLogicalHeight(double height) {
  height_ = height;
  applyScale();
}

void CtaButton::beginScaled(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QPointF c = QRectF(rect()).center();
  // Moving the centre to the origin and back keeps it in place while scaling: at 0.97 a 200 pixel
  // wide box draws in by 3 pixels on each side. Callers go on drawing in unscaled coordinates.
  p.translate(c);
  p.scale(scale_, scale_);
  p.translate(-c);
  p.setOpacity(paintOpacity());
}

void CtaButton::refresh() {
  // The painter set up in beginScaled reaches just what paintEvent draws, so the shadow has to be
  // given the scale and opacity separately.
  effect_->setBoxScale(scale_);
  effect_->setShadowOpacity(paintOpacity());
  update();
}

bool CtaButton::event(QEvent* event) {
  if (isScaleEvent(event)) applyScale();
  // A press that the window loses (hidden, taken by a popup) is a cancelled tap.
  if (event->type() == QEvent::Hide || event->type() == QEvent::UngrabMouse) cancelPress();
  // A button disabled in mid-press must not stay pressed, and its opacity depends on isEnabled(),
  // hence the refresh.
  if (event->type() == QEvent::EnabledChange) {
    cancelPress();
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    refresh();
  }
  return QWidget::event(event);
}

void CtaButton::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (hovered_) return;
  hovered_ = true;
  hoverChanged();
  refresh();
}

void CtaButton::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (!hovered_) return;
  hovered_ = false;
  hoverChanged();
  refresh();
}

void CtaButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  event->accept();
  pressed_ = true;
  animateScale(kPressedScale);
}

void CtaButton::mouseReleaseEvent(QMouseEvent* event) {
  // A release whose press was cancelled, or did not start here, goes to the base class and runs
  // nothing.
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  event->accept();
  pressed_ = false;
  animateScale(1.0);
  // Released away from the button: the tap is cancelled.
  if (!rect().contains(event->position().toPoint())) return;
  if (action_) action_();
}

void CtaButton::animateScale(double to) {
  // Two animations must not write scale_ at once. The new one starts from the present scale, so a
  // quick release grows back from wherever the press had got to.
  if (scaleAnimation_) scaleAnimation_->stop();
  scaleAnimation_ = anim::animate(this, scale_, to, kTransitionMs, easeOut(), [this](double v) {
    scale_ = v;
    refresh();
  });
}

// ---- GradientPrimaryCta ----

GradientPrimaryCta::GradientPrimaryCta(GradientPrimaryCtaOptions o, QWidget* parent)
    : CtaButton(std::move(o.label), std::move(o.onPressed), o.height, o.radius, kInset, o.shadow,
                parent),
      leading_(std::move(o.leadingIcon)),
      trailing_(std::move(o.trailingIcon)) {
  setObjectName("gradient_primary_cta");
  applyScale();
}

double GradientPrimaryCta::paintOpacity() const {
  // The factors multiply: hovered at a fade of 0.65 gives 0.95 × 0.65 = 0.6175. While disabled,
  // hovering changes nothing.
  return (hovered() && isEnabled() ? kHoverOpacity : 1.0) * enabledOpacity();
}

// At scale 1 a label 100 wide with one icon of 20 gives 100 + 20 + 8 = 128; sizeHint adds the two
// insets of 32 for 192. The gaps must match those in paintEvent, or the label would be elided at
// its own preferred width.
double GradientPrimaryCta::contentWidth() const {
  double w = QFontMetricsF(labelFont()).horizontalAdvance(label());
  for (const auto& icon : {leading_, trailing_}) {
    if (icon) w += UiScale::pxF(this, icon->size + kIconGap);
  }
  return w;
}

void GradientPrimaryCta::paintEvent(QPaintEvent*) {
  QPainter p(this);
  beginScaled(p);
  const QRectF box = rect();
  const double r = UiScale::pxF(this, radius_);
  p.setPen(Qt::NoPen);
  p.setBrush(primaryGradient().over(box));
  p.drawRoundedRect(box, r, r);

  // The row, centred and no wider than the room between the insets.
  const double inset = UiScale::pxF(this, inset_);
  const double room = std::max(0.0, box.width() - 2 * inset);
  const double gap = UiScale::pxF(this, kIconGap);
  double iconsWidth = 0;
  for (const auto& icon : {leading_, trailing_}) {
    if (icon) iconsWidth += UiScale::pxF(this, icon->size) + gap;
  }
  const QFont font = labelFont();
  const QFontMetricsF fm(font);
  // The icons keep their size and the label gives way, down to no width at all.
  const QString text = fm.elidedText(label(), Qt::ElideRight, std::max(0.0, room - iconsWidth));
  const double rowWidth = fm.horizontalAdvance(text) + iconsWidth;
  // In a box 200 wide a row of 128 starts at 100 − 64 = 36. From here x is the left edge of the
  // next piece, moved on by each drawing step.
  double x = box.center().x() - rowWidth / 2;
  p.setPen(Qt::white);
  auto drawIcon = [&](const CtaIcon& icon) {
    const double s = UiScale::pxF(this, icon.size);
    p.setFont(icons::font(s));
    p.drawText(QRectF(x, box.center().y() - s / 2, s, s), Qt::AlignCenter, icon.glyph);
    x += s;
  };
  if (leading_) {
    drawIcon(*leading_);
    x += gap;
  }
  // drawIcon leaves the icon font on the painter, so the label's font is set after the leading
  // icon.
  p.setFont(font);
  const double textWidth = fm.horizontalAdvance(text);
  // The rectangle is a pixel wider than the measured text to leave room for rounding, but x moves
  // on by the measured width alone.
  p.drawText(QRectF(x, box.top(), textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
             text);
  x += textWidth;
  if (trailing_) {
    x += gap;
    drawIcon(*trailing_);
  }
}

// ---- OutlineCta ----

OutlineCta::OutlineCta(OutlineCtaOptions o, QWidget* parent)
    : CtaButton(std::move(o.label), std::move(o.onPressed), o.height, o.radius, o.horizontalInset,
                AppShellTheme::shadowSm(), parent) {
  setObjectName("outline_cta");
  applyScale();
}

void OutlineCta::setHeight(double height) {
  if (heightAnimation_) heightAnimation_->stop();
  // Starts from the present height, so a call during an earlier change turns from where that one
  // had got to.
  heightAnimation_ = anim::animate(this, height_, height, kTransitionMs, easeOut(),
                                   [this](double v) { setLogicalHeight(v); });
}

QColor OutlineCta::fillColor() const {
  return mixColors(Qt::white, tokens::color(kHoverFill), hoverTint_);
}

QColor OutlineCta::textColor() const {
  return mixColors(tokens::color(tokens::kInk), tokens::color(kHoverText), hoverTint_);
}

void OutlineCta::hoverChanged() {
  // Entering and leaving in quick succession reverses the tint from its present value instead of
  // starting over at 0 or 1.
  if (tintAnimation_) tintAnimation_->stop();
  tintAnimation_ = anim::animate(this, hoverTint_, hovered() ? 1.0 : 0.0, kTransitionMs, easeOut(),
                                 [this](double v) {
                                   hoverTint_ = v;
                                   update();
                                 });
}

double OutlineCta::contentWidth() const {
  return QFontMetricsF(labelFont()).horizontalAdvance(label());
}

QString OutlineCta::shownLabel() const {
  const double room = std::max(0.0, width() - 2 * UiScale::pxF(this, inset_));
  return QFontMetricsF(labelFont()).elidedText(label(), Qt::ElideRight, room);
}

void OutlineCta::paintEvent(QPaintEvent*) {
  QPainter p(this);
  beginScaled(p);
  const double line = UiScale::pxF(this, 1);
  // The pen straddles the outline, so the box is drawn in by half a line to keep the stroke inside
  // the widget. With a line of 1 and a radius of 12, the path gets 11.5 and the outer edge keeps
  // 12.
  const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
  const double r = UiScale::pxF(this, radius_) - line / 2;
  p.setPen(QPen(tokens::color(tokens::kLine), line));
  p.setBrush(fillColor());
  p.drawRoundedRect(box, r, r);

  p.setFont(labelFont());
  p.setPen(textColor());
  const double inset = UiScale::pxF(this, inset_);
  p.drawText(QRectF(rect()).adjusted(inset, 0, -inset, 0), Qt::AlignCenter, shownLabel());
}

}  // namespace korvane
