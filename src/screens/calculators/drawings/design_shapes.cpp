/*
 * Gives the painters one-line text placed by an anchor point and a filled polygon built from
 * relative steps.
 */
#include "screens/calculators/drawings/design_shapes.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/theme/fonts.h"

namespace korvane {

void paintDesignText(QPainter& p, const QString& text, const tokens::TextStyle& style,
                     const QColor& color, double x, double y, TextAnchor anchor) {
  p.setFont(fonts::make(style));
  p.setPen(color);
  const int align = anchor == TextAnchor::centre  ? Qt::AlignHCenter
                    : anchor == TextAnchor::right ? Qt::AlignRight
                                                  : Qt::AlignLeft;
  // The rectangle is an empty one at the anchor point, so the alignment alone decides which side
  // the text extends to, and TextDontClip keeps it visible. Size 11 at y 40 puts the top at 29.
  p.drawText(QRectF(x, y - style.size, 0, 0),
             align | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, text);
}

void paintBolt(QPainter& p, QPointF start, std::initializer_list<QPointF> steps,
               const QColor& color) {
  QPainterPath bolt(start);
  QPointF at = start;
  for (QPointF step : steps) {
    // Steps add up: start (434, 76) and step (10, -7) give (444, 69), and the next step counts
    // from there.
    at += step;
    bolt.lineTo(at);
  }
  bolt.closeSubpath();
  p.fillPath(bolt, color);
}

}  // namespace korvane
