/*
 * Draws a red disc with a centred glyph and a soft shadow, and runs the stored callback when the
 * left button is released on the disc. Painting and hit testing both start from the widget's
 * centre and the scaled kDiameter, so a change to one needs the same change in the other.
 */
#include "workspace/wire_delete_bubble.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include "ui/kit/ui_scale.h"
#include "ui/theme/icons.h"

namespace korvane {
namespace {

constexpr double kShadowReach = 5;
constexpr double kGlyphPx = 20;

}  // namespace

// The widget leaves room around the circle for its soft red shadow.
WireDeleteBubble::WireDeleteBubble(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setObjectName("wire_delete_bubble");
  setCursor(Qt::PointingHandCursor);
  // 43 + 2 * 5 makes a square of 53 logical pixels a side.
  const double side = kDiameter + 2 * kShadowReach;
  UiScale::bind(this, {.fixedSize = QSizeF(side, side)});
}

void WireDeleteBubble::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double d = UiScale::pxF(this, kDiameter);
  const QPointF centre(width() / 2.0, height() / 2.0);
  QRadialGradient shadow(centre + QPointF(0, UiScale::pxF(this, 2)), width() / 2.0);
  QColor red = QColor::fromRgba(kFill);
  red.setAlpha(90);
  // Stops are fractions of the gradient's radius, half the width, so the fade starts near the
  // disc's edge: 43 / 53, about 0.81.
  shadow.setColorAt(d / width(), red);
  red.setAlpha(0);
  shadow.setColorAt(1, red);
  p.setPen(Qt::NoPen);
  p.setBrush(shadow);
  p.drawEllipse(rect());
  p.setBrush(QColor::fromRgba(kFill));
  p.drawEllipse(centre, d / 2, d / 2);
  p.setFont(UiScale::font(this, icons::font(kGlyphPx), kGlyphPx));
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, icons::textNamed("delete_outline"));
}

void WireDeleteBubble::mousePressEvent(QMouseEvent* event) { event->accept(); }

void WireDeleteBubble::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const QPointF offset = event->position() - QPointF(width() / 2.0, height() / 2.0);
  const double r = UiScale::pxF(this, kDiameter) / 2;
  // The square's corners and the shadow count as a miss.
  const bool onCircle = offset.x() * offset.x() + offset.y() * offset.y() <= r * r;
  if (event->button() == Qt::LeftButton && onCircle && onTap_) onTap_();
}

}  // namespace korvane
