// One wire between two terminal points: its curve, its look from the wire's energy and the
// simulation's running flag, and its moving dashes while current flows.
#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/path_geometry.h"
#include "engine/models/solve_result.h"

namespace korvane {

struct WireStyle {
  QRgb color = 0;
  double width = 2.5;
  std::optional<std::array<double, 2>> dash;  // [drawn, skipped]; none draws solid
  bool reverse = false;                       // the dashes travel toward the "from" end
  std::optional<double> speed;                // seconds per 28 units; none stands still
  friend bool operator==(const WireStyle&, const WireStyle&) = default;
};

// A wire as drawn: its id and ends (world units), each coordinate by its bits, so that a key
// always equals itself. Kept curves and dash tracks are found by it, never by an id alone: two
// wires of one id keep one each.
struct WireKey {
  std::string id;
  std::array<std::uint64_t, 4> ends{};  // a.x, a.y, b.x, b.y
  WireKey(const std::string& id, QPointF a, QPointF b);
  friend bool operator==(const WireKey&, const WireKey&) = default;
  struct Hash {
    std::size_t operator()(const WireKey& k) const;
  };
};

inline constexpr QRgb kDeadWireColor = 0xFFE2E8F0;
// How far moving dashes advance in one `speed` period, in world units (two dash periods).
inline constexpr double kDashTravel = 28;

// Stopped: the wire's own colour, solid. Running: dead without an entry (or with neither flag),
// solid in its colour when live or neutral, moving dashes when it also carries current.
WireStyle wireStyleFor(const WireEnergy* energy, std::string_view colorName, bool running);

// The dash offset of the style at canvas clock t: 0 for dashes that stand still, negative (the
// dashes run from "from" to "to") unless reversed.
double wireDashOffset(const WireStyle& style, double t);

// One cubic from a to b, leaving and entering vertically when the ends lie further apart in y
// than in x, horizontally otherwise (ties included).
QPainterPath buildWirePath(QPointF a, QPointF b);
// The rectangle of the curve's control points, which holds the curve: the path's own
// controlPointRect() without making the path.
QRectF wireBounds(QPointF a, QPointF b);

// The wire's curve flattened into a polyline, finely enough for `pixelsPerUnit` device pixels
// per world unit; the painter cuts dashes from it and strokes it.
ContourMeasure wirePolyline(QPointF a, QPointF b, double pixelsPerUnit);

// The pieces of the polyline that the style draws (the whole polyline when solid), of its
// stretches in `within` only (in the polyline's units; the stroke's reach is the caller's to
// add): each dash stands where it stands on the whole polyline, from its start.
QPainterPath wireStrokePath(const ContourMeasure& polyline, const WireStyle& style, double t,
                            const QRectF& within);

// The stroke of a wire's polyline: the style's colour and width, rounded caps and joins.
QPen wirePen(const WireStyle& style);
QPen curvePen(QRgb color, double width);

void paintWire(QPainter& p, QPointF from, QPointF to, const WireEnergy* energy,
               std::string_view colorName, bool running, double t);

}  // namespace korvane
