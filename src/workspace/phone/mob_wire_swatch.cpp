/*
 * Draws one colour dot and reports taps on it. A tap does not select the dot; the owner calls
 * setSelected(), which animates scale_. The widget keeps its size throughout, so growing never
 * moves a neighbour.
 */
#include "workspace/phone/mob_wire_swatch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"

namespace korvane {

MobWireSwatch::MobWireSwatch(QColor color, bool selected, std::function<void()> onTap,
                             QWidget* parent)
    : QWidget(parent),
      color_(color),
      selected_(selected),
      scale_(selected ? kSelectedScale : 1),
      onTap_(std::move(onTap)) {
  setObjectName("mob_wire_swatch");
  setCursor(Qt::PointingHandCursor);
  // Room for the enlarged dot and its shadow.
  const double side = kDot * kSelectedScale + 2;
  // 20 * 1.25 + 2 gives a square of 27 logical pixels.
  UiScale::bind(this, {.fixedSize = QSizeF(side, side)});
}

void MobWireSwatch::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  // The new run starts from the scale now drawn, so a change halfway does not jump.
  if (anim_) anim_->stop();
  anim_ = anim::animate(this, scale_, selected ? kSelectedScale : 1.0, kChangeMs,
                        QEasingCurve(QEasingCurve::Linear), [this](double v) {
                          scale_ = v;
                          update();
                        });
}

void MobWireSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double d = UiScale::pxF(this, kDot) * scale_;
  const double rim = UiScale::pxF(this, kRim);
  const QRectF dot(QPointF(width() - d, height() - d) / 2, QSizeF(d, d));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 30));
  p.drawEllipse(dot.translated(0, UiScale::pxF(this, 1)));
  // The rim is a full disc that the colour then covers except at its edge. Its colour switches at
  // once, while the size grows gradually.
  p.setBrush(selected_ ? QColor::fromRgba(tokens::kAccent) : QColor(Qt::white));
  p.drawEllipse(dot);
  p.setBrush(color_);
  // The rim keeps its width at each scale: the colour is 16 across in a dot of 20, and 21 in one
  // of 25.
  p.drawEllipse(dot.adjusted(rim, rim, -rim, -rim));
}

void MobWireSwatch::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // The whole square takes the tap, not just the round dot.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
    onTap_();
}

}  // namespace korvane
