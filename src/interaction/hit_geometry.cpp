#include "interaction/hit_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "canvas/wire_geometry.h"

namespace korvane {

namespace {
constexpr int kWireChords = 8;
}  // namespace

Point toComponentFrame(const CompInstance& c, Point world) {
  if (c.rot == 0) return world;
  const double cx = c.x + c.w / 2;
  const double cy = c.y + c.h / 2;
  // Negated as a double: a turn from a file may be INT_MIN.
  const double theta = -static_cast<double>(c.rot) * std::numbers::pi / 180.0;
  const double cs = std::cos(theta);
  const double sn = std::sin(theta);
  const double dx = world.x - cx;
  const double dy = world.y - cy;
  return {cx + dx * cs - dy * sn, cy + dx * sn + dy * cs};
}

bool hitsComponent(const CompInstance& c, Point world) {
  const Point p = toComponentFrame(c, world);
  return c.x <= p.x && p.x < c.x + c.w && c.y <= p.y && p.y < c.y + c.h;
}

namespace {

double squaredSegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double ex = p.x - a.x;
  double ey = p.y - a.y;
  if (len2 != 0) {
    const double t = std::clamp((ex * dx + ey * dy) / len2, 0.0, 1.0);
    ex -= t * dx;
    ey -= t * dy;
  }
  return ex * ex + ey * ey;
}

}  // namespace

double pointSegmentDistance(Point p, Point a, Point b) {
  return std::sqrt(squaredSegmentDistance(p, a, b));
}

double wireDistance(Point p, Point a, Point b) {
  const WireControlPoints c = wireControlPoints(a, b);
  double best = INFINITY;
  Point prev = a;
  for (int i = 1; i <= kWireChords; ++i) {
    const Point next = wireCurvePoint(a, c, b, static_cast<double>(i) / kWireChords);
    best = std::min(best, squaredSegmentDistance(p, prev, next));
    prev = next;
  }
  return std::sqrt(best);
}

bool wireWithin(Point p, Point a, Point b, double tolerance) {
  // The curve and its chords lie inside the box of its end and control points (which share
  // their coordinates with the ends), so a point farther than the tolerance from that box
  // cannot be near the wire.
  if (p.x < std::min(a.x, b.x) - tolerance || p.x > std::max(a.x, b.x) + tolerance ||
      p.y < std::min(a.y, b.y) - tolerance || p.y > std::max(a.y, b.y) + tolerance) {
    return false;
  }
  return wireDistance(p, a, b) <= tolerance;
}

}  // namespace korvane
