/*
 * Colour and geometry helpers for painting, and a graphics effect that draws a shadow beneath its
 * widget. Gradients are held in alignment units and become pixel gradients only when laid over a
 * box. The effect's setters store state that the next draw reads; those that can alter how far the
 * shadow reaches also have the bounding rectangle worked out again.
 */
#include "ui/widgets/widget_paint.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"

namespace korvane {

QPointF alignmentPoint(const QRectF& rect, QPointF alignment) {
  return {rect.center().x() + alignment.x() * rect.width() / 2,
          rect.center().y() + alignment.y() * rect.height() / 2};
}

QLinearGradient LinearGradientSpec::over(const QRectF& box) const {
  QLinearGradient g(alignmentPoint(box, begin), alignmentPoint(box, finish));
  g.setColorAt(0, start);
  g.setColorAt(1, end);
  return g;
}

LinearGradientSpec primaryGradient() {
  return {tokens::color(tokens::kSkyBlue), tokens::color(tokens::kBrandBlue)};
}

LinearGradientSpec brandGradient() {
  return {tokens::color(tokens::kBrandBlue), tokens::color(tokens::kSkyBlue)};
}

QColor mixColors(const QColor& a, const QColor& b, double t) {
  // A `t` outside 0 to 1 takes the nearer end. From 0.2 to 0.6 at t = 0.25 a channel becomes 0.3.
  t = std::clamp(t, 0.0, 1.0);
  auto lerp = [t](double x, double y) { return x + (y - x) * t; };
  return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                          float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
}

bool isScaleEvent(const QEvent* event) {
  return event->type() == UiScale::changedEvent() || event->type() == QEvent::ParentChange;
}

BoxShadowEffect::BoxShadowEffect(const BoxShadow& shadow, double radius, QObject* parent)
    : QGraphicsEffect(parent), shadow_(shadow), radius_(radius) {}

void BoxShadowEffect::setUiScale(double scale) {
  if (scale == uiScale_) return;
  uiScale_ = scale;
  // The shadow's reach depends on this scale, so the effect framework must hear of the new bounds;
  // a plain `update()` would leave it with the old ones.
  updateBoundingRect();
}

void BoxShadowEffect::setBoxScale(double scale) {
  if (scale == boxScale_) return;
  boxScale_ = scale;
  update();
}

void BoxShadowEffect::setShadowOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
}

void BoxShadowEffect::setShadow(const BoxShadow& shadow) {
  shadow_ = shadow;
  updateBoundingRect();
}

QRectF BoxShadowEffect::boundingRectFor(const QRectF& rect) const {
  return rect.marginsAdded(shadow_.reach(uiScale_)).adjusted(-1, -1, 1, 1);
}

void BoxShadowEffect::draw(QPainter* painter) {
  const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
  const QPointF c = source.center();
  // Scaled about the centre: a width of 100 at 0.9 gives 90, 5 less at each side.
  const QRectF box(c.x() - source.width() * boxScale_ / 2, c.y() - source.height() * boxScale_ / 2,
                   source.width() * boxScale_, source.height() * boxScale_);
  // Confines the opacity to the shadow; the content below is drawn at the painter's own.
  painter->save();
  painter->setOpacity(painter->opacity() * opacity_);
  paintBoxShadow(*painter, box, radius_, shadow_, uiScale_ * boxScale_);
  painter->restore();
  // Drawn through a pixmap: drawSource paints nothing when this widget sits inside another
  // widget's effect (an edge-faded scroll page).
  QPoint offset;
  const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
  painter->drawPixmap(offset, content);
}

}  // namespace korvane
