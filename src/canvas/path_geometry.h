// Path work that QPainterPath lacks: measuring contours by arc length and cutting pieces out of
// them, dash intervals cut by length, and the SVG endpoint arc.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <span>
#include <utility>
#include <vector>

namespace korvane {

// x modulo m taken in 0 <= result < m (for m > 0), unlike std::fmod which keeps x's sign.
double floorMod(double x, double m);

// One contour of a path, flattened into a polyline with the running arc length at every vertex.
class ContourMeasure {
 public:
  explicit ContourMeasure(std::vector<QPointF> points);

  double length() const { return lengths_.empty() ? 0 : lengths_.back(); }
  const std::vector<QPointF>& points() const { return points_; }
  QPointF pointAt(double distance) const;
  // The piece between the distances a and b (held to 0..length) as an open polyline path;
  // empty when b <= a.
  QPainterPath segment(double a, double b) const;

 private:
  std::size_t indexAt(double distance) const;

  std::vector<QPointF> points_;
  std::vector<double> lengths_;
};

// `steps` points along the cubic from p0 (excluded) to p3 (included), evenly in its parameter.
void flattenCubic(std::vector<QPointF>& out, QPointF p0, QPointF c1, QPointF c2, QPointF p3,
                  int steps);

// Every contour (subpath) of a path, curves flattened finely enough to draw zoomed in.
class PathMeasure {
 public:
  explicit PathMeasure(const QPainterPath& path);

  const std::vector<ContourMeasure>& contours() const { return contours_; }

 private:
  std::vector<ContourMeasure> contours_;
};

// A stretch of a polyline inside a rectangle: its points from where it comes in to where it
// goes out, and the arc length along the whole polyline at which it starts (0 where that ran
// out of range). `first`, `last`: it starts at the polyline's start, ends at its end.
struct PolylinePiece {
  std::vector<QPointF> points;
  double start = 0;
  bool first = false, last = false;
};

// The stretches of the polyline that lie in `rect`, in order. A chord with an end that is not a
// number, or too long to measure, is left out. Each point where a chord crosses the rectangle
// is worked out from the chord's nearer end, so a chord from far off still meets it where it
// should.
std::vector<PolylinePiece> piecesWithin(std::span<const QPointF> points, const QRectF& rect);

// The drawn intervals [a, b] of a dash pattern along a length: walking from -floorMod(offset,
// period), lengths are taken from the pattern in turn (cycling), the first one drawn, each cut
// to 0..length; only intervals of positive length are returned. A pattern whose period is not
// above 0 draws the whole length. With `from`, the length is the stretch of a longer path that
// starts at arc length `from`: the dashes stand where they stand on the whole path, given from
// the stretch's start.
std::vector<std::pair<double, double>> dashIntervals(double length, std::span<const double> pattern,
                                                     double offset = 0, double from = 0);

// The sum of the pattern's lengths (negative lengths count as 0).
double dashPeriod(std::span<const double> pattern);

// A new path of the dashes of every contour of `path`; a pattern whose period is not above 0
// returns `path` itself.
QPainterPath dashedPath(const QPainterPath& path, std::span<const double> pattern,
                        double offset = 0);

// Appends an SVG endpoint arc (SVG 1.1 F.6.5, radii scaled up per F.6.6 when too small) from the
// path's current point to `to`. `sweep` true runs clockwise on the y-down screen. Zero radii
// draw a straight line; equal end points draw nothing.
void svgArcTo(QPainterPath& path, QPointF to, double rx, double ry, double xAxisRotationDeg,
              bool largeArc, bool sweep);

}  // namespace korvane
