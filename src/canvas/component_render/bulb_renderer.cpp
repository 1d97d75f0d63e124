// The incandescent lamp: a glass globe over a screw cap, glowing yellow with rays while on.
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "canvas/component_render/primitives.h"
#include "canvas/component_render/renderers.h"
#include "canvas/path_geometry.h"

namespace korvane {

using namespace render;

// Works from the back forward: rays, globe, supports and filament, screw cap, leads and, while on,
// a last glow. Sizes are fractions of the box, apart from the pen widths and the ray offsets,
// which are fixed units. A state other than "on" is drawn as off.
void paintBulb(QPainter& p, const CompInstance& c) {
  const double w = c.w;
  const double h = c.h;
  const bool on = c.state == "on";
  const double cx = 0.5 * w;
  const double cy = 0.36 * h;
  const double r = 0.33 * w;

  if (on) {
    const Paint ray = stroke(withOpacity(0xFFFDE047, 0.7), 1.5, Qt::RoundCap);
    // One ray per 45 degrees, from 3 to 8 units outside radius r. At w = 100, r is 33, so a ray
    // runs from 36 to 41 units from the centre.
    for (int i = 0; i < 8; ++i) {
      const double a = i * std::numbers::pi / 4;
      const QPointF d(std::cos(a), std::sin(a));
      drawLine(p, QPointF(cx, cy) + d * (r + 3), QPointF(cx, cy) + d * (r + 8), ray);
    }
  }

  // The globe is the larger arc between two points just either side of the neck, so it passes
  // over the top and the chord closes it at the bottom.
  QPainterPath globe(QPointF(cx - 0.02 * w, cy + 0.85 * r));
  // The end points are 0.04 w apart, so the circle's centre ends up about 0.15 r above cy. Its top
  // can then pass the inner end of the upward ray, which the fill hides because the rays were
  // drawn before.
  svgArcTo(globe, QPointF(cx + 0.02 * w, cy + 0.85 * r), r, r, 0, true, true);
  globe.closeSubpath();
  drawPath(p, globe, fill(on ? 0xFFFEF08A : 0xFFE2E8F0));
  drawPath(p, globe, stroke(on ? 0xFFCA8A04 : 0xFF94A3B8, 1.5, Qt::RoundCap));

  if (on) {
    arc(p, stroke(withOpacity(0xFFFFFFFF, 0.5), 2, Qt::RoundCap), cx - 0.5 * r, cy - 0.6 * r,
        cx - 0.1 * r, cy - 0.75 * r, 0.6 * r);
  }

  const Paint support = stroke(on ? 0xFFF59E0B : 0xFF94A3B8, 1, Qt::RoundCap);
  for (const double x : {cx - 0.08 * w, cx + 0.08 * w}) {
    drawLine(p, QPointF(x, 0.62 * h), QPointF(x, 0.42 * h), support);
  }

  QPainterPath filament(QPointF(cx - 0.12 * w, 0.42 * h));
  // A quadratic curve reaches half way to its control point, so both humps peak at 0.385 h, not
  // 0.35 h.
  filament.quadTo(QPointF(cx - 0.06 * w, 0.35 * h), QPointF(cx, 0.42 * h));
  filament.quadTo(QPointF(cx + 0.06 * w, 0.35 * h), QPointF(cx + 0.12 * w, 0.42 * h));
  drawPath(p, filament,
           on ? stroke(0xFFF59E0B, 2, Qt::RoundCap) : stroke(0xFF9CA3AF, 1.5, Qt::RoundCap));

  QPainterPath cap(QPointF(0.3 * w, 0.62 * h));
  cap.lineTo(0.7 * w, 0.62 * h);
  cap.lineTo(0.72 * w, 0.76 * h);
  cap.lineTo(0.28 * w, 0.76 * h);
  cap.closeSubpath();
  drawPath(p, cap, fill(0xFF6B7280));
  drawPath(p, cap, stroke(0xFF4B5563, 1));

  for (const double y : {0.67 * h, 0.72 * h}) {
    drawRect(p, QRectF(0.28 * w, y, 0.44 * w, 0.03 * h), fill(0xFF9CA3AF));
  }

  const Paint lead = stroke(0xFF4B5563, 2, Qt::RoundCap);
  for (const double x : {cx - 0.08 * w, cx + 0.08 * w}) {
    drawLine(p, QPointF(x, 0.76 * h), QPointF(x, 0.95 * h), lead);
  }

  // Comes last so that the translucent white lies over the parts drawn before.
  if (on) drawCircle(p, QPointF(cx, cy), 0.35 * r, fill(withOpacity(0xFFFFFFFF, 0.3)));
}

}  // namespace korvane
