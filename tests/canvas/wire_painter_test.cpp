/*
 * Checks how wires are shaped, styled, dashed and painted. The path tests cover buildWirePath, its
 * bounds and its polyline; the style tests map a WireEnergy and the running flag to colour, width
 * and dash, from which wireDashOffset gets the dash shift at a given time. paintWire is then run
 * on a small image, where single pixels show whether dashes and gaps fall in the right places.
 */
#include "canvas/wire_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "canvas/color_tokens.h"
#include "canvas/dash_raster.h"

namespace korvane {
namespace {

TEST(BuildWirePath, LeavesAlongTheLargerDistance) {
  const struct {
    QPointF b, c1, c2;
  } cases[] = {
      {{100, 40}, {50, 0}, {50, 40}},  // wider than tall: horizontal
      {{40, 100}, {0, 50}, {40, 50}},  // taller than wide: vertical
      {{50, 50}, {25, 0}, {25, 50}},   // a tie: horizontal
  };
  for (const auto& c : cases) {
    const QPainterPath path = buildWirePath({0, 0}, c.b);
    // One cubic curve makes four elements, the start point, two control points and the end, and
    // the checks below index all of them.
    ASSERT_EQ(path.elementCount(), 4);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 0));
    EXPECT_EQ(QPointF(path.elementAt(1)), c.c1) << c.b.x() << "," << c.b.y();
    EXPECT_EQ(QPointF(path.elementAt(2)), c.c2);
    EXPECT_EQ(QPointF(path.elementAt(3)), c.b);
  }
}

using Pieces = std::vector<std::pair<double, double>>;

// Lists where each separate piece starts and ends in x. That describes a piece fully only for the
// straight horizontal line used below.
Pieces piecesAlongX(const QPainterPath& path) {
  Pieces out;
  const PathMeasure measure(path);
  for (const ContourMeasure& c : measure.contours()) {
    out.emplace_back(c.pointAt(0).x(), c.pointAt(c.length()).x());
  }
  return out;
}

TEST(DashedPath, CutsAStraightWireFromItsOffset) {
  QPainterPath line(QPointF(0, 0));
  line.lineTo(30, 0);
  const double pattern[] = {10, 4};
  // The pattern repeats every 14 units, and a positive offset starts that far into it: with 1,
  // only 9 units of the first dash remain. Offsets -1 and 13 differ by one period and so give the
  // same cuts. The last piece always stops at the wire's end, 30.
  const struct {
    double offset;
    Pieces pieces;
  } cases[] = {
      {0, {{0, 10}, {14, 24}, {28, 30}}},
      {1, {{0, 9}, {13, 23}, {27, 30}}},
      {-1, {{1, 11}, {15, 25}, {29, 30}}},
      {13, {{1, 11}, {15, 25}, {29, 30}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(piecesAlongX(dashedPath(line, pattern, c.offset)), c.pieces) << c.offset;
  }
}

TEST(DashedPath, AZeroLengthWireOrAnEmptyPattern) {
  const double pattern[] = {10, 4};
  EXPECT_TRUE(dashedPath(buildWirePath({5, 5}, {5, 5}), pattern).isEmpty());
  const ContourMeasure dot = wirePolyline({5, 5}, {5, 5}, 1);
  EXPECT_TRUE(
      wireStrokePath(dot, wireStyleFor(nullptr, "red", false), 0, QRectF(0, 0, 10, 10)).isEmpty());

  // A pattern that adds up to 0 cannot move along the wire, so the path comes back uncut and not
  // empty.
  const double none[] = {0, 0};
  const QPainterPath curve = buildWirePath({0, 0}, {100, 40});
  EXPECT_EQ(dashedPath(curve, none), curve);
}

TEST(WirePolyline, EndsFarOffOrNotNumbersKeepItsStepsAndTrackInRange) {
  // A component far off (a document may place one anywhere): the steps stop at their most, and
  // its dash track holds only pixels of the clip.
  const ContourMeasure far = wirePolyline({0, 0}, {4e22, 115}, 0.75);
  // The most allowed is 256 steps, with one point more than steps.
  EXPECT_EQ(far.points().size(), 257u);
  const QRect clip(0, 0, 64, 64);
  const DashTrack track = buildDashTrack(far.points(), 1.4, clip);
  EXPECT_TRUE(track.bounds.isEmpty() || clip.contains(track.bounds)) << track.bounds.x();
  // An end that is not a number still gives a usable count, 4 steps.
  EXPECT_EQ(wirePolyline({0, 0}, {std::nan(""), 0}, 1).points().size(), 5u);
}

TEST(WireStyleFor, FollowsTheEnergyWhileRunning) {
  const QRgb red = wireStrokeColor("red");
  const WireEnergy live{.live = true, .v = 230};
  const WireEnergy neutralOnly{.neutral = true};
  const WireEnergy flowing{.live = true, .v = 230, .flowing = true, .fromIsHigh = true};
  const WireEnergy flowingBack{.live = true, .v = 230, .flowing = true, .fromIsHigh = false};
  // Sets no direction, which must count as flowing away from the "from" end; only an explicit
  // false reverses the dashes.
  const WireEnergy flowingUnset{.live = true, .flowing = true};
  const WireEnergy neutralFlowing{.neutral = true, .flowing = true, .fromIsHigh = false};
  // Flowing without live or neutral is still a dead wire, so the flow flag alone never brings
  // dashes.
  const WireEnergy dead{.flowing = true};
  const std::array<double, 2> dash = {10, 4};
  // While stopped, the energy is ignored and the wire keeps its own colour at 2.5. While running,
  // a missing entry and one with neither flag both turn dead; energy widens the line to 2.6 and
  // flow to 2.8.
  const struct {
    const char* what;
    const WireEnergy* energy;
    bool running;
    WireStyle style;
  } cases[] = {
      {"stopped, flowing", &flowing, false, {red, 2.5}},
      {"stopped, none", nullptr, false, {red, 2.5}},
      {"running, no entry", nullptr, true, {kDeadWireColor, 2.5}},
      {"running, neither flag", &dead, true, {kDeadWireColor, 2.5}},
      {"live", &live, true, {red, 2.6}},
      {"neutral", &neutralOnly, true, {red, 2.6}},
      {"flowing from high", &flowing, true, {red, 2.8, dash, false, 0.6}},
      {"flowing, direction unset", &flowingUnset, true, {red, 2.8, dash, false, 0.6}},
      {"flowing toward from", &flowingBack, true, {red, 2.8, dash, true, 0.6}},
      {"neutral only, flowing", &neutralFlowing, true, {red, 2.8, dash, true, 0.6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wireStyleFor(c.energy, "red", c.running), c.style) << c.what;
  }
  EXPECT_EQ(wireStyleFor(nullptr, "mauve", false).color, 0xFF64748Bu);
  EXPECT_EQ(wireStrokeColor("mauve"), wireStrokeColor("default"));
}

TEST(WireDashOffset, MovesTwentyEightUnitsPerSpeed) {
  // A dash speed of 0.6 s carries the pattern 28 units, two periods of 14; forward flow makes the
  // offset negative. At 168 s the shift is 168 / 0.6 * 28 = 7840 units, exactly 560 periods, so
  // the wrap causes no jump.
  const WireEnergy forward{.live = true, .flowing = true, .fromIsHigh = true};
  const WireEnergy backward{.live = true, .flowing = true, .fromIsHigh = false};
  EXPECT_DOUBLE_EQ(wireDashOffset(wireStyleFor(&forward, "red", true), 0.6), -28);
  EXPECT_DOUBLE_EQ(wireDashOffset(wireStyleFor(&backward, "red", true), 0.3), 14);
  EXPECT_DOUBLE_EQ(wireDashOffset(wireStyleFor(nullptr, "red", true), 5), 0);
  // The clock's wrap at 168 s lands on a whole number of dash periods.
  EXPECT_DOUBLE_EQ(std::fmod(wireDashOffset(wireStyleFor(&forward, "red", true), 168), 14), 0);
}

QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y); }

TEST(PaintWire, DrawsDashesThatMoveWithTheClock) {
  // Zoomed 4 times so the round caps (1.4 units) leave whole pixels bare in the 4-unit gaps.
  const WireEnergy flowing{.live = true, .flowing = true, .fromIsHigh = true};
  auto draw = [&](double t) {
    QImage image(480, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(4, 4);
    // In wire units the line runs at y 5 from 0 to 120, which is pixel row 20 and the full 480
    // columns.
    paintWire(p, {0, 5}, {120, 5}, &flowing, "red", true, t);
    return image;
  };
  const QRgb red = wireStrokeColor("red");
  const QRgb white = qRgb(255, 255, 255);
  const QImage t0 = draw(0);  // dashes 0-10, 14-24, ...
  EXPECT_EQ(at(t0, 20, 20), red);
  // Pixel 47 lies at about 11.75 units. The caps reach in to 11.4 and 12.6, so it is bare.
  EXPECT_EQ(at(t0, 47, 20), white);
  EXPECT_EQ(at(t0, 0, 20), red);
  // 2 units later the dashes have moved 2 units toward "to": 2-12, 16-26, ...
  const QImage later = draw(2 * 0.6 / 28);
  // The first dash, cap included, now begins at 0.6 units, beyond pixel 0, and its body reaches to
  // 12, over pixel 47.
  EXPECT_EQ(at(later, 0, 20), white);
  EXPECT_EQ(at(later, 47, 20), red);
}

TEST(PaintWire, AZeroLengthWireDrawsNothing) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  // Taken before the painter opens; painting detaches the shared pixels, so this copy stays white.
  QImage blank = image;
  QPainter p(&image);
  paintWire(p, {10, 10}, {10, 10}, nullptr, "red", false, 0);
  p.end();
  EXPECT_EQ(image, blank);
}

TEST(BuildWirePath, BoundsAreThePathsControlPointRect) {
  // Culling reads the bounds without making the path: they must be the path's own.
  const std::pair<QPointF, QPointF> ends[] = {
      {{0, 0}, {100, 40}}, {{50, 80}, {-30, 10}}, {{5, 5}, {5, 5}}, {{0, 0}, {3, 200}}};
  for (const auto& [a, b] : ends) {
    EXPECT_EQ(wireBounds(a, b), buildWirePath(a, b).controlPointRect()) << a.x() << "," << b.x();
  }
}

}  // namespace
}  // namespace korvane
