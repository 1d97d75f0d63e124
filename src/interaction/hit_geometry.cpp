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
  const double theta = -c.rot * std::numbers::pi / 180.0;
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

double pointSegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return std::hypot(p.x - a.x, p.y - a.y);
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double wireDistance(Point p, Point a, Point b) {
  const WireControlPoints c = wireControlPoints(a, b);
  double best = INFINITY;
  Point prev = a;
  for (int i = 1; i <= kWireChords; ++i) {
    const Point next = wireCurvePoint(a, c, b, static_cast<double>(i) / kWireChords);
    best = std::min(best, pointSegmentDistance(p, prev, next));
    prev = next;
  }
  return best;
}

}  // namespace korvane
