/*
 * Checks the path geometry behind dashed lines and SVG arcs. The tests climb from plain numbers to
 * paths: floorMod wraps an offset into a pattern, dashIntervals turns a pattern into drawn
 * stretches, PathMeasure gives lengths and cuts pieces, and dashedPath does the same job on a
 * curve. The svgArcTo tests compare bounding boxes, which tell the four possible arcs apart
 * without fixing how the curve is built.
 */
#include "canvas/path_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvane {
namespace {

using Intervals = std::vector<std::pair<double, double>>;

// The result lies from 0 up to but not including the divisor, whereas std::fmod keeps the sign of
// the dividend: -1 by 14 gives 13, not -1.
TEST(FloorMod, IsNeverNegative) {
  EXPECT_EQ(floorMod(7, 5), 2);
  EXPECT_EQ(floorMod(-1, 14), 13);
  EXPECT_EQ(floorMod(-14, 14), 0);
  EXPECT_EQ(floorMod(-1e-20, 14), 0);  // would round up to 14
  EXPECT_NEAR(floorMod(169.5, 168), 1.5, 1e-12);
}

TEST(DashIntervals, OffsetShiftsTheDashesTowardTheStart) {
  const double pattern[] = {10, 4};
  // The period is 14, so the third dash would run from 28 to 38 and is cut at the line's end, 30.
  EXPECT_EQ(dashIntervals(30, pattern, 0), (Intervals{{0, 10}, {14, 24}, {28, 30}}));
  EXPECT_EQ(dashIntervals(30, pattern, 1), (Intervals{{0, 9}, {13, 23}, {27, 30}}));
  // An offset of -1 starts the line at 13 within the period, in the last unit of a gap, so the
  // first dash begins at 1. That is why 13 and -1 agree below.
  EXPECT_EQ(dashIntervals(30, pattern, -1), (Intervals{{1, 11}, {15, 25}, {29, 30}}));
  EXPECT_EQ(dashIntervals(30, pattern, 13), dashIntervals(30, pattern, -1));
  EXPECT_TRUE(dashIntervals(0, pattern).empty());
}

TEST(DashIntervals, APatternWithoutLengthDrawsTheWholeLine) {
  // A period of zero would never advance along the line, so this case needs its own answer.
  const double zeros[] = {0, 0};
  EXPECT_EQ(dashIntervals(12, zeros), (Intervals{{0, 12}}));
}

TEST(PathMeasure, MeasuresAndCutsEveryContour) {
  QPainterPath path;
  path.moveTo(0, 0);
  path.lineTo(10, 0);
  path.lineTo(10, 10);
  path.moveTo(100, 100);
  path.lineTo(103, 104);
  const PathMeasure measure(path);
  ASSERT_EQ(measure.contours().size(), 2u);
  EXPECT_DOUBLE_EQ(measure.contours()[0].length(), 20);
  EXPECT_DOUBLE_EQ(measure.contours()[1].length(), 5);

  // A piece across the corner keeps the corner.
  const QPainterPath piece = measure.contours()[0].segment(5, 15);
  // Three elements: the start 5 before the corner, the corner itself, and the end 5 after it.
  ASSERT_EQ(piece.elementCount(), 3);
  EXPECT_EQ(QPointF(piece.elementAt(0)), QPointF(5, 0));
  EXPECT_EQ(QPointF(piece.elementAt(1)), QPointF(10, 0));
  EXPECT_EQ(QPointF(piece.elementAt(2)), QPointF(10, 5));
  EXPECT_TRUE(measure.contours()[0].segment(8, 8).isEmpty());
  // Halfway along a 3-4-5 line: 1.5 across and 2 down from (100, 100).
  EXPECT_EQ(measure.contours()[1].pointAt(2.5), QPointF(101.5, 102));
}

TEST(PathMeasure, FlattensCurvesToTheirArcLength) {
  QPainterPath half(QPointF(0, 0));
  svgArcTo(half, {20, 0}, 10, 10, 0, false, true);
  EXPECT_NEAR(PathMeasure(half).contours()[0].length(), 10 * std::numbers::pi, 0.01);
}

TEST(DashedPath, CutsDashesOutOfACurve) {
  QPainterPath curve(QPointF(0, 0));
  curve.cubicTo(50, 0, 50, 40, 100, 40);
  const double pattern[] = {10, 4};
  const QPainterPath dashes = dashedPath(curve, pattern);
  const PathMeasure pieces(dashes);
  ASSERT_GT(pieces.contours().size(), 5u);
  // The last piece is left out because the end of the curve may cut it short.
  for (std::size_t i = 0; i + 1 < pieces.contours().size(); ++i) {
    EXPECT_NEAR(pieces.contours()[i].length(), 10, 0.05) << i;
  }
  EXPECT_TRUE(dashedPath(QPainterPath(QPointF(5, 5)), pattern).isEmpty());
}

struct ArcCase {
  bool large;
  bool sweep;
  double top, bottom, left, right;
};

TEST(SvgArc, ChoosesTheArcByItsFlags) {
  // From (0, 0) to (20, 0) with radius 15: the centre lies sqrt(125) above or below the chord.
  const double k = std::sqrt(125.0);
  // With k about 11.18 the small arc rises 3.82 and stays within the chord's width. The large one
  // reaches 26.18, and its centre at x = 10 with radius 15 spans -5 to 25. Upward is negative y.
  const ArcCase cases[] = {
      {false, true, -(15 - k), 0, 0, 20},  // small, clockwise: over the top
      {false, false, 0, 15 - k, 0, 20},    // small, anticlockwise: under
      {true, true, -(15 + k), 0, -5, 25},  // large, clockwise: round the top
      {true, false, 0, 15 + k, -5, 25},    // large, anticlockwise: round the bottom
  };
  for (const ArcCase& c : cases) {
    QPainterPath path(QPointF(0, 0));
    svgArcTo(path, {20, 0}, 15, 15, 0, c.large, c.sweep);
    const QRectF b = path.boundingRect();
    EXPECT_NEAR(b.top(), c.top, 0.02) << c.large << c.sweep;
    EXPECT_NEAR(b.bottom(), c.bottom, 0.02) << c.large << c.sweep;
    EXPECT_NEAR(b.left(), c.left, 0.02) << c.large << c.sweep;
    EXPECT_NEAR(b.right(), c.right, 0.02) << c.large << c.sweep;
    EXPECT_EQ(path.currentPosition(), QPointF(20, 0));
  }
}

TEST(SvgArc, RadiiTooSmallGrowAndZeroRadiiDrawALine) {
  QPainterPath grown(QPointF(0, 0));
  svgArcTo(grown, {20, 0}, 5, 5, 0, false, true);  // grows to the half circle of radius 10
  EXPECT_NEAR(grown.boundingRect().top(), -10, 0.02);

  QPainterPath straight(QPointF(0, 0));
  // One zero radius is enough to get a straight line.
  svgArcTo(straight, {20, 5}, 0, 10, 0, false, true);
  ASSERT_EQ(straight.elementCount(), 2);
  EXPECT_EQ(straight.elementAt(1).type, QPainterPath::LineToElement);

  QPainterPath same(QPointF(3, 3));
  // An arc that ends where it starts adds nothing, even with the large flag set; only the opening
  // move remains.
  svgArcTo(same, {3, 3}, 10, 10, 0, true, true);
  EXPECT_EQ(same.elementCount(), 1);
}

TEST(SvgArc, RotatedEllipse) {
  // Turned a quarter, the x half-axis of 10 runs vertically and the y half-axis of 5
  // horizontally: the clockwise half from top to bottom bulges 5 to the right.
  QPainterPath path(QPointF(0, -10));
  svgArcTo(path, {0, 10}, 10, 5, 90, false, true);
  EXPECT_NEAR(path.boundingRect().right(), 5, 0.02);
  EXPECT_NEAR(path.boundingRect().left(), 0, 0.02);
}

}  // namespace
}  // namespace korvane
