/*
 * Derives a wire's control points from its ends, and blends the four points into the curve.
 */
#include "canvas/wire_geometry.h"

#include <cmath>

namespace korvane {

WireControlPoints wireControlPoints(Point a, Point b) {
  if (std::abs(b.y - a.y) > std::abs(b.x - a.x)) {
    // From (0, 0) to (10, 40), m is 20 and the control points are (0, 20) and (10, 20).
    const double m = (a.y + b.y) / 2;
    return {{a.x, m}, {b.x, m}};
  }
  const double m = (a.x + b.x) / 2;
  return {{m, a.y}, {m, b.y}};
}

Point wireCurvePoint(Point a, const WireControlPoints& c, Point b, double t) {
  const double u = 1 - t;
  // The weights sum to 1; t = 0 leaves only a, t = 1 only b.
  const double w0 = u * u * u;
  const double w1 = 3 * u * u * t;
  const double w2 = 3 * u * t * t;
  const double w3 = t * t * t;
  return {w0 * a.x + w1 * c.c1.x + w2 * c.c2.x + w3 * b.x,
          w0 * a.y + w1 * c.c1.y + w2 * c.c2.y + w3 * b.y};
}

}  // namespace korvane
