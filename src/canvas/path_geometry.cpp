#include "canvas/path_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace korvane {

double floorMod(double x, double m) {
  double r = std::fmod(x, m);
  if (r < 0) r += m;
  // fmod of a tiny negative x can round up to exactly m.
  return r >= m ? 0.0 : r;
}

ContourMeasure::ContourMeasure(std::vector<QPointF> points) : points_(std::move(points)) {
  lengths_.reserve(points_.size());
  double total = 0;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) {
      const QPointF d = points_[i] - points_[i - 1];
      total += std::hypot(d.x(), d.y());
    }
    lengths_.push_back(total);
  }
}

std::size_t ContourMeasure::indexAt(double distance) const {
  // The last vertex whose running length is at most `distance`, short of the final vertex.
  const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
  const auto i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, it - lengths_.begin() - 1));
  return std::min(i, points_.size() - 2);
}

QPointF ContourMeasure::pointAt(double distance) const {
  if (points_.empty()) return {};
  if (points_.size() == 1) return points_.front();
  distance = std::clamp(distance, 0.0, length());
  const std::size_t i = indexAt(distance);
  const double span = lengths_[i + 1] - lengths_[i];
  const double f = span > 0 ? (distance - lengths_[i]) / span : 0;
  return points_[i] + (points_[i + 1] - points_[i]) * f;
}

QPainterPath ContourMeasure::segment(double a, double b) const {
  QPainterPath piece;
  a = std::clamp(a, 0.0, length());
  b = std::clamp(b, 0.0, length());
  if (points_.size() < 2 || b <= a) return piece;
  piece.moveTo(pointAt(a));
  for (std::size_t i = indexAt(a) + 1; i < points_.size() && lengths_[i] < b; ++i) {
    if (lengths_[i] > a) piece.lineTo(points_[i]);
  }
  piece.lineTo(pointAt(b));
  return piece;
}

namespace {

// Pieces per cubic: about one per half unit of its control polygon, so a curve stays smooth
// at the largest zoom.
int cubicSteps(QPointF p0, QPointF c1, QPointF c2, QPointF p3) {
  auto dist = [](QPointF u, QPointF v) { return std::hypot(u.x() - v.x(), u.y() - v.y()); };
  const double hull = dist(p0, c1) + dist(c1, c2) + dist(c2, p3);
  return std::clamp(static_cast<int>(std::ceil(hull / 0.5)), 1, 512);
}

QPointF cubicAt(QPointF p0, QPointF c1, QPointF c2, QPointF p3, double t) {
  const double u = 1 - t;
  return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
}

}  // namespace

void flattenCubic(std::vector<QPointF>& out, QPointF p0, QPointF c1, QPointF c2, QPointF p3,
                  int steps) {
  steps = std::max(1, steps);
  for (int k = 1; k < steps; ++k) {
    out.push_back(cubicAt(p0, c1, c2, p3, static_cast<double>(k) / steps));
  }
  out.push_back(p3);  // exactly, so a wire ends on its terminal
}

PathMeasure::PathMeasure(const QPainterPath& path) {
  std::vector<QPointF> current;
  auto flush = [&] {
    if (!current.empty()) contours_.emplace_back(std::move(current));
    current.clear();
  };
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        flush();
        current.emplace_back(e.x, e.y);
        break;
      case QPainterPath::LineToElement:
        current.emplace_back(e.x, e.y);
        break;
      case QPainterPath::CurveToElement: {
        const QPointF p0 = current.empty() ? QPointF() : current.back();
        const QPointF c1(e.x, e.y);
        const QPointF c2 = path.elementAt(i + 1);
        const QPointF p3 = path.elementAt(i + 2);
        flattenCubic(current, p0, c1, c2, p3, cubicSteps(p0, c1, c2, p3));
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;  // consumed with its curve
    }
  }
  flush();
}

double dashPeriod(std::span<const double> pattern) {
  double period = 0;
  for (double v : pattern) period += std::max(0.0, v);
  return period;
}

namespace {

// Where the chord p + t·d (0 <= t <= 1) lies within the rectangle [x0, x1] × [y0, y1]: from t0
// to t1, each given by the side it crosses there (0..3: x0, x1, y0, y1), or by an end of the
// chord (-1).
struct Crossing {
  double t0 = 0, t1 = 1;
  int side0 = -1, side1 = -1;
};
std::optional<Crossing> chordWithin(QPointF p, QPointF d, const std::array<double, 4>& edges) {
  Crossing c;
  // Liang-Barsky: each side cuts the chord where it crosses it.
  const std::array<std::pair<double, double>, 4> sides = {{{-d.x(), p.x() - edges[0]},
                                                           {d.x(), edges[1] - p.x()},
                                                           {-d.y(), p.y() - edges[2]},
                                                           {d.y(), edges[3] - p.y()}}};
  for (int k = 0; k < 4; ++k) {
    const auto [toward, room] = sides[k];
    if (toward == 0) {
      if (room < 0) return std::nullopt;
      continue;
    }
    const double r = room / toward;
    if (toward < 0 && r > c.t0) c.t0 = r, c.side0 = k;
    if (toward > 0 && r < c.t1) c.t1 = r, c.side1 = k;
  }
  if (!(c.t0 <= c.t1)) return std::nullopt;
  return c;
}

// Where the chord from p to q crosses the side: on it exactly, the other coordinate taken from
// the end nearer the side (from the far end, a sum of huge numbers would lose it).
QPointF onSide(int side, QPointF p, QPointF q, const std::array<double, 4>& edges) {
  const double edge = edges[side];
  const QPointF d = q - p;
  if (side < 2) {
    const QPointF e = std::abs(p.x() - edge) <= std::abs(q.x() - edge) ? p : q;
    return {edge, e.y() + (edge - e.x()) * (d.y() / d.x())};
  }
  const QPointF e = std::abs(p.y() - edge) <= std::abs(q.y() - edge) ? p : q;
  return {e.x() + (edge - e.y()) * (d.x() / d.y()), edge};
}

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

}  // namespace

std::vector<PolylinePiece> piecesWithin(std::span<const QPointF> pts, const QRectF& rect) {
  std::vector<PolylinePiece> out;
  const std::array<double, 4> edges = {rect.left(), rect.right(), rect.top(), rect.bottom()};
  if (pts.empty() || !(edges[0] <= edges[1] && edges[2] <= edges[3])) return out;
  if (pts.size() == 1) {
    if (finite(pts[0]) && chordWithin(pts[0], {}, edges)) out.push_back({{pts[0]}, 0, true, true});
    return out;
  }
  double at = 0;      // the arc length at pts[i]
  bool open = false;  // the last piece runs on to pts[i]
  const std::size_t last = pts.size() - 2;
  for (std::size_t i = 0; i <= last; ++i) {
    const QPointF p = pts[i], q = pts[i + 1], d = q - p;
    const double len = std::hypot(d.x(), d.y());
    const auto within =
        finite(p) && finite(q) && std::isfinite(len) ? chordWithin(p, d, edges) : std::nullopt;
    if (!within) {
      open = false;
      at += len;
      continue;
    }
    if (!open || within->side0 >= 0) {
      const double start = at + len * within->t0;
      out.push_back({{within->side0 < 0 ? p : onSide(within->side0, p, q, edges)},
                     std::isfinite(start) ? start : 0,
                     i == 0 && within->side0 < 0,
                     false});
    }
    out.back().points.push_back(within->side1 < 0 ? q : onSide(within->side1, p, q, edges));
    open = within->side1 < 0;
    out.back().last = open && i == last;
    at += len;
  }
  return out;
}

std::vector<std::pair<double, double>> dashIntervals(double length, std::span<const double> pattern,
                                                     double offset, double from) {
  std::vector<std::pair<double, double>> out;
  if (!(length > 0)) return out;
  const double period = dashPeriod(pattern);
  if (!(period > 0) || !std::isfinite(period)) {
    out.emplace_back(0.0, length);
    return out;
  }
  // The walk is back at its first (drawn) length every `cycle`: a pattern of odd count swaps
  // drawn and skipped each period. Remainders are exact, whatever the size of `from`.
  const double cycle = pattern.size() % 2 == 0 ? period : 2 * period;
  const double phase = floorMod(std::isfinite(offset) ? offset : 0.0, period) +
                       floorMod(std::isfinite(from) ? from : 0.0, cycle);
  double d = -floorMod(phase, cycle);
  for (std::size_t k = 0; d < length; ++k) {
    const double len = std::max(0.0, pattern[k % pattern.size()]);
    const double a = std::max(0.0, std::min(d, length));
    const double b = std::max(0.0, std::min(d + len, length));
    if (k % 2 == 0 && b > a) out.emplace_back(a, b);
    if (d + len == d && len > 0) break;  // a length past what doubles count in steps of `len`
    d += len;
  }
  return out;
}

QPainterPath dashedPath(const QPainterPath& path, std::span<const double> pattern, double offset) {
  const double period = dashPeriod(pattern);
  if (!(period > 0) || !std::isfinite(period)) return path;
  QPainterPath out;
  const PathMeasure measure(path);
  for (const ContourMeasure& contour : measure.contours()) {
    for (const auto& [a, b] : dashIntervals(contour.length(), pattern, offset)) {
      out.addPath(contour.segment(a, b));
    }
  }
  return out;
}

void svgArcTo(QPainterPath& path, QPointF to, double rx, double ry, double xAxisRotationDeg,
              bool largeArc, bool sweep) {
  const QPointF from = path.currentPosition();
  if (from == to) return;
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx == 0 || ry == 0) {
    path.lineTo(to);
    return;
  }
  const double phi = xAxisRotationDeg * std::numbers::pi / 180.0;
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  // F.6.5.1: the mid-point in the ellipse's own axes.
  const double dx = (from.x() - to.x()) / 2;
  const double dy = (from.y() - to.y()) / 2;
  const double x1p = cosPhi * dx + sinPhi * dy;
  const double y1p = -sinPhi * dx + cosPhi * dy;
  // F.6.6.2: radii too small to reach are scaled up until they just do.
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  // F.6.5.2: the centre in the ellipse's axes.
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  double coef = std::sqrt(std::max(0.0, num / den));
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry;
  const double cyp = -coef * ry * x1p / rx;
  // F.6.5.3: the centre in user space.
  const double cx = cosPhi * cxp - sinPhi * cyp + (from.x() + to.x()) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (from.y() + to.y()) / 2;
  // F.6.5.5-6: start angle and sweep.
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double ux = (x1p - cxp) / rx;
  const double uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx;
  const double vy = (-y1p - cyp) / ry;
  const double theta1 = angle(1, 0, ux, uy);
  double delta = angle(ux, uy, vx, vy);
  constexpr double kTwoPi = 2 * std::numbers::pi;
  if (!sweep && delta > 0) delta -= kTwoPi;
  if (sweep && delta < 0) delta += kTwoPi;

  // Cubic pieces of at most a quarter turn each.
  const int pieces =
      std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (kTwoPi / 4) - 1e-9)));
  const double step = delta / pieces;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  // A vector of the ellipse's own axes turned into user space.
  auto rotate = [&](double x, double y) {
    return QPointF(cosPhi * x - sinPhi * y, sinPhi * x + cosPhi * y);
  };
  const QPointF centre(cx, cy);
  double a0 = theta1;
  for (int i = 0; i < pieces; ++i) {
    const double a1 = a0 + step;
    const QPointF p0 = centre + rotate(rx * std::cos(a0), ry * std::sin(a0));
    const QPointF p3 = i == pieces - 1 ? to : centre + rotate(rx * std::cos(a1), ry * std::sin(a1));
    const QPointF t0 = rotate(-rx * std::sin(a0), ry * std::cos(a0));
    const QPointF t1 = rotate(-rx * std::sin(a1), ry * std::cos(a1));
    path.cubicTo(p0 + t0 * k, p3 - t1 * k, p3);
    a0 = a1;
  }
}

}  // namespace korvane
