/*
 * Draws a right triangle from a cosine and a sine and sets letters and words around it. setValues
 * stores the pair twice, in cos_ and sin_ for labels() and inside the painter for the picture;
 * both pass it to powerTriangle, so shapes and labels stay aligned. The pair has to be stored
 * before refresh, because refresh calls labels() at once to compare texts and colours.
 */
#include "screens/calculators/drawings/power_triangle_viz.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "calculators/pages/circuit_drawings.h"

namespace korvane {

namespace {

QPointF at(DesignPoint p) { return {p.x, p.y}; }

}  // namespace

void PowerTrianglePainter::paint(QPainter& p) const {
  const PowerTriangle t = powerTriangle(cos_, sin_);
  const QPointF o = at(PowerTriangle::kOrigin);
  const QPointF a(t.xP, o.y());
  const QPointF b(t.xP, t.yQ);

  QPainterPath triangle(o);
  triangle.lineTo(a);
  triangle.lineTo(b);
  triangle.closeSubpath();
  p.fillPath(triangle, tokens::withOpacity(tokens::kPaleBlue, 0.7));

  // The strokes come after the fill so that it does not cover their inner halves; round caps close
  // the joints where two sides meet.
  const auto side = [&p](QPointF from, QPointF to, QRgb rgb) {
    p.setPen(QPen(tokens::color(rgb), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
  };
  side(o, a, tokens::kBrandBlue);
  side(a, b, tokens::kWarnAmber);
  side(o, b, tokens::kSkyBlue);

  // The angle mark runs from the real side to the apparent one, the short way round.
  constexpr double kMark = 46;
  // Qt counts arc angles counter-clockwise in degrees from three o'clock, so a cosine of 0.8 and a
  // sine of 0.6 sweep about 36.9° upwards, and a negative sine sweeps downwards.
  const double degrees = std::atan2(sin_, cos_) * 180 / M_PI;
  p.setPen(QPen(tokens::color(tokens::kInkSecondary), 1.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // The path starts on the arc's own 0° point; from elsewhere arcTo would first add a straight
  // line to it.
  QPainterPath arc(QPointF(o.x() + kMark, o.y()));
  arc.arcTo(QRectF(o.x() - kMark, o.y() - kMark, 2 * kMark, 2 * kMark), 0, degrees);
  p.drawPath(arc);
}

PowerTriangleViz::PowerTriangleViz(double cosPhi, double sinPhi, QWidget* parent)
    : ScaledDrawing(PowerTrianglePainter::kDesign, parent) {
  setObjectName("power_triangle_viz");
  setValues(cosPhi, sinPhi);
}

void PowerTriangleViz::setValues(double cosPhi, double sinPhi) {
  cos_ = cosPhi;
  sin_ = sinPhi;
  PowerTrianglePainter next(cosPhi, sinPhi);
  // The comparison needs the old painter, so it comes before the assignment.
  const bool changed = next.shouldRepaint(painter_);
  painter_ = next;
  refresh(changed);
}

std::vector<DrawingLabel> PowerTriangleViz::labels() const {
  using namespace tokens;
  const PowerTriangle t = powerTriangle(cos_, sin_);
  const TextStyle letter{kFamilyNumbers, 15, 700};
  const TextStyle word{kFamilyInterface, 11, 400};
  const QColor grey = color(kInkSecondary);
  const auto corner = [this](const char* text, const TextStyle& style, QColor c, DesignPoint p) {
    return cornerLabel(QString::fromUtf8(text), style, c, p.x, p.y);
  };
  return {corner("φ", word, grey, PowerTriangle::kPhi), corner("P", letter, color(kBrandBlue), t.p),
          corner("real (W)", word, grey, t.real),       corner("Q", letter, color(kWarnAmber), t.q),
          corner("reactive", word, grey, t.reactive),   corner("S", letter, color(kSkyBlue), t.s),
          corner("apparent", word, grey, t.apparent)};
}

}  // namespace korvane
