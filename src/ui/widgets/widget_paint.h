// Painting pieces the shell's kit widgets share: alignment points, linear gradients given in
// alignment units, colour mixing, and a graphics effect that paints a box shadow around a widget
// beyond its own rectangle (a card's shadow must not take room in the layout).
#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QPointF>
#include <QRectF>

#include "ui/theme/app_shell_theme.h"

class QEvent;

namespace korvane {

// The point of `rect` at an alignment: (−1, −1) the top-left corner, (0, 0) the centre,
// (1, 1) the bottom-right corner.
QPointF alignmentPoint(const QRectF& rect, QPointF alignment);

// A two-colour linear gradient between two alignment points of whatever box it fills.
struct LinearGradientSpec {
  QColor start;
  QColor end;
  QPointF begin{-1, -1};
  QPointF finish{1, 1};

  QLinearGradient over(const QRectF& box) const;
};

// Sky blue at the top left to brand blue at the bottom right: the primary button's fill.
LinearGradientSpec primaryGradient();
// Brand blue at the top left to sky blue at the bottom right: gradient text and thumbs.
LinearGradientSpec brandGradient();

// `a` at t = 0 to `b` at t = 1, every channel linearly.
QColor mixColors(const QColor& a, const QColor& b, double t);

// Whether `event` may have changed a widget's UI scale (a scale change or a new parent).
bool isScaleEvent(const QEvent* event);

// Paints a box shadow around its widget's rectangle, scaled about the centre by the widget's
// press scale and at an opacity, then the widget itself. The shadow may reach beyond the
// widget; the effect's bounding rectangle grows to cover it.
class BoxShadowEffect : public QGraphicsEffect {
 public:
  BoxShadowEffect(const BoxShadow& shadow, double radius, QObject* parent = nullptr);

  // The corner radius and shadow lengths are logical pixels times this scale.
  void setUiScale(double scale);
  void setBoxScale(double scale);
  void setShadowOpacity(double opacity);
  void setShadow(const BoxShadow& shadow);

  const BoxShadow& shadow() const { return shadow_; }

  QRectF boundingRectFor(const QRectF& rect) const override;

 protected:
  void draw(QPainter* painter) override;

 private:
  BoxShadow shadow_;
  double radius_;
  double uiScale_ = 1;
  double boxScale_ = 1;
  double opacity_ = 1;
};

}  // namespace korvane
