/*
 * Paints one colour as a bar across the widget's width. The height is fixed in scaled pixels at
 * construction and again on scale events, and setColor repaints only when the colour differs.
 */
#include "screens/calculators/widgets/color_swatch_bar.h"

#include <QPainter>

#include "ui/kit/ui_scale.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

ColorSwatchBar::ColorSwatchBar(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
  setObjectName("color_swatch_bar");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(UiScale::px(this, kHeight));
}

void ColorSwatchBar::setColor(QColor color) {
  if (color_ == color) return;
  color_ = color;
  update();
}

bool ColorSwatchBar::event(QEvent* event) {
  if (isScaleEvent(event)) setFixedHeight(UiScale::px(this, kHeight));
  return QWidget::event(event);
}

void ColorSwatchBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  // Half the height as the radius makes the ends semicircles: 6 high gives 3.
  const double r = height() / 2.0;
  p.drawRoundedRect(QRectF(rect()), r, r);
}

}  // namespace korvane
