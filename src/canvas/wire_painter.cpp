#include "canvas/wire_painter.h"

#include <QPaintDevice>
#include <QPen>
#include <algorithm>
#include <bit>
#include <cmath>

#include "canvas/color_tokens.h"
#include "canvas/wire_geometry.h"

namespace korvane {

namespace {

constexpr double kStoppedWidth = 2.5;
constexpr double kLiveWidth = 2.6;
constexpr double kFlowingWidth = 2.8;
constexpr std::array<double, 2> kFlowDash = {10, 4};
constexpr double kFlowSpeed = 0.6;

// Chords of about this many device pixels keep a wire's curve within a tenth of a pixel of the
// true one at the radii wires bend with, and keep the stroker's joins few.
constexpr double kChordPx = 6;

}  // namespace

WireKey::WireKey(const std::string& id, QPointF a, QPointF b)
    : id(id),
      ends{std::bit_cast<std::uint64_t>(a.x()), std::bit_cast<std::uint64_t>(a.y()),
           std::bit_cast<std::uint64_t>(b.x()), std::bit_cast<std::uint64_t>(b.y())} {}

std::size_t WireKey::Hash::operator()(const WireKey& k) const {
  std::size_t h = std::hash<std::string>()(k.id);
  for (const std::uint64_t v : k.ends) h = (h ^ std::hash<std::uint64_t>()(v)) * 0x100000001b3ULL;
  return h;
}

WireStyle wireStyleFor(const WireEnergy* energy, std::string_view colorName, bool running) {
  const QRgb own = wireStrokeColor(colorName);
  if (!running) return {own, kStoppedWidth};
  if (!energy || (!energy->live && !energy->neutral)) return {kDeadWireColor, kStoppedWidth};
  if (!energy->flowing) return {own, kLiveWidth};
  const bool reverse = energy->fromIsHigh.has_value() && !*energy->fromIsHigh;
  return {own, kFlowingWidth, kFlowDash, reverse, kFlowSpeed};
}

double wireDashOffset(const WireStyle& style, double t) {
  if (!style.dash || !style.speed || !(*style.speed > 0)) return 0;
  const double travel = kDashTravel * t / *style.speed;
  return style.reverse ? travel : -travel;
}

namespace {

struct WireControls {
  QPointF c1, c2;
};

// The one control-point rule the canvas controller's hit test samples too.
WireControls wireControls(QPointF a, QPointF b) {
  const WireControlPoints c = wireControlPoints({a.x(), a.y()}, {b.x(), b.y()});
  return {{c.c1.x, c.c1.y}, {c.c2.x, c.c2.y}};
}

}  // namespace

QRectF wireBounds(QPointF a, QPointF b) {
  const WireControls c = wireControls(a, b);
  const auto [x0, x1] = std::minmax({a.x(), c.c1.x(), c.c2.x(), b.x()});
  const auto [y0, y1] = std::minmax({a.y(), c.c1.y(), c.c2.y(), b.y()});
  return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

QPainterPath buildWirePath(QPointF a, QPointF b) {
  const WireControls c = wireControls(a, b);
  QPainterPath path(a);
  path.cubicTo(c.c1, c.c2, b);
  return path;
}

ContourMeasure wirePolyline(QPointF a, QPointF b, double pixelsPerUnit) {
  const WireControls c = wireControls(a, b);
  auto dist = [](QPointF u, QPointF v) { return std::hypot(u.x() - v.x(), u.y() - v.y()); };
  const double hullPx =
      (dist(a, c.c1) + dist(c.c1, c.c2) + dist(c.c2, b)) * std::max(pixelsPerUnit, 0.0);
  // Held in range before it becomes an int: ends far out (or not numbers) make any hull.
  const double chords = std::ceil(hullPx / kChordPx);
  const int steps = chords >= 256 ? 256 : chords > 4 ? static_cast<int>(chords) : 4;
  std::vector<QPointF> points;
  points.reserve(static_cast<std::size_t>(steps) + 1);
  points.push_back(a);
  flattenCubic(points, a, c.c1, c.c2, b, steps);
  return ContourMeasure(std::move(points));
}

QPainterPath wireStrokePath(const ContourMeasure& polyline, const WireStyle& style, double t,
                            const QRectF& within) {
  QPainterPath out;
  for (PolylinePiece& piece : piecesWithin(polyline.points(), within)) {
    const ContourMeasure stretch(std::move(piece.points));
    if (!style.dash) {
      out.addPath(stretch.segment(0, stretch.length()));
      continue;
    }
    for (const auto& [a, b] :
         dashIntervals(stretch.length(), *style.dash, wireDashOffset(style, t), piece.start)) {
      out.addPath(stretch.segment(a, b));
    }
  }
  return out;
}

QPen wirePen(const WireStyle& style) { return curvePen(style.color, style.width); }

QPen curvePen(QRgb color, double width) {
  QPen pen(QColor::fromRgba(color), width);
  pen.setCapStyle(Qt::RoundCap);
  // The only joins are between the chords of a flattened smooth curve, a few degrees apart,
  // where a round join and a miter cover the same pixels; Qt's round joins cost two
  // arctangents each and made up most of a frame.
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

void paintWire(QPainter& p, QPointF from, QPointF to, const WireEnergy* energy,
               std::string_view colorName, bool running, double t) {
  const WireStyle style = wireStyleFor(energy, colorName, running);
  const QTransform& m = p.deviceTransform();
  const double pixelsPerUnit = std::sqrt(std::abs(m.determinant()));
  // What the device shows, and the stroke's reach past it.
  const double reach = style.width + 2 / std::max(pixelsPerUnit, 1e-9);
  const QRectF shown = m.inverted()
                           .mapRect(QRectF(0, 0, p.device()->width(), p.device()->height()))
                           .adjusted(-reach, -reach, reach, reach);
  const QPainterPath path = wireStrokePath(wirePolyline(from, to, pixelsPerUnit), style, t, shown);
  if (path.isEmpty()) return;
  p.strokePath(path, wirePen(style));
}

}  // namespace korvane
