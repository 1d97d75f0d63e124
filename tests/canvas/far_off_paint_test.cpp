// Painting stays in range whatever the scene holds: wires to components far off, selected or
// being drawn, in every kind of frame, at the screen scales of real displays.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "canvas/circuit_painter.h"
#include "canvas/dash_raster.h"
#include "canvas/device_pixels.h"
#include "canvas/path_geometry.h"
#include "canvas/wire_painter.h"
#include "support/canvas/far_off_view.h"

namespace korvane {
namespace {

using testing::FarOffFrame;
using testing::FarOffView;

const char* nameOf(FarOffFrame kind) {
  switch (kind) {
    case FarOffFrame::laid:
      return "laid";
    case FarOffFrame::kept:
      return "kept";
    case FarOffFrame::pan:
      return "pan";
    case FarOffFrame::wheel:
      return "wheel";
    case FarOffFrame::refined:
      return "refined";
    case FarOffFrame::uncached:
      return "uncached";
    case FarOffFrame::pending:
      return "pending";
  }
  return "?";
}

// How far a pixel is from white, on its most changed channel.
int tint(QRgb c) { return 255 - std::min({qRed(c), qGreen(c), qBlue(c)}); }

TEST(FarOffPaint, EveryFrameKindAtEveryScreenScaleDrawsTheNearPartsOfFarWires) {
  // Wires from "home" to 1e6, 1e12 and 4e22 units each way, the farthest east selected. Every
  // frame draws the wires where they leave home, and the selected wire's glow on its own side:
  // right of home's right terminal, not left of its left one.
  for (const double scale : {1.0, 1.25, 2.0}) {
    for (const FarOffFrame kind : testing::kFarOffFrames) {
      SCOPED_TRACE(std::string(nameOf(kind)) + " at " + std::to_string(scale));
      FarOffView view(scale);
      CircuitPaintCache cache;
      view.prepare(kind, cache);
      view.frame(kind, cache);
      view.frame(kind, cache);                   // and the next of its kind
      if (kind == FarOffFrame::wheel) continue;  // the last zoom's pictures, scaled
      // The pixel of a world point.
      auto at = [&](double x, double y) {
        const Point s = view.viewport.state().worldToScreen({x, y});
        const QPoint px(static_cast<int>(s.x * scale), static_cast<int>(s.y * scale));
        return view.image.valid(px) ? view.image.pixel(px) : QRgb(0xFFFFFFFF);
      };
      // The wires leave home's terminals (140, 120) and (100, 120) level.
      int drawnEast = 0, drawnWest = 0;
      for (int x = 150; x < 300; ++x) drawnEast += tint(at(x, 120)) > 60;
      for (int x = 10; x < 90; ++x) drawnWest += tint(at(x, 120)) > 60;
      EXPECT_GT(drawnEast, 40);
      EXPECT_GT(drawnWest, 20);
      // The glow: above the selected wire on its side, nothing above the west wires.
      EXPECT_GT(tint(at(200, 115)), 10);
      EXPECT_LT(tint(at(50, 112)), 3);
    }
  }
}

TEST(FarOffPaint, AWireBeingDrawnFromFarOffIsDashedFromItsStartUpToTheMouse) {
  // Drawn from the farthest west (4e22 units off) to the middle of the view: the frame comes
  // at once, and dashes reach the mouse.
  FarOffView view;
  CircuitPaintCache cache;
  view.prepare(FarOffFrame::pending, cache);
  view.pending.update({240, 40}, std::nullopt);
  view.frame(FarOffFrame::pending, cache);
  int dashed = 0;
  for (int x = 180; x <= 240; ++x) {
    for (int y = 30; y <= 50; ++y) dashed += tint(view.image.pixel(x, y)) > 60;
  }
  EXPECT_GT(dashed, 20);
}

TEST(FarOffPaint, FarDashesStandWhereAFreshPaintPutsThem) {
  // The kept dash pixels of a view far along a wire (near the 1e6 end, a million units from its
  // start) against the dashes Qt strokes afresh, cut from the start of the same curve.
  FarOffView view;
  const ViewportState there{-1e6 + 240, -1e3 - 100, 1};
  view.viewport.set(there);
  CircuitPaintCache cache;
  view.paint(&cache, 0.41);
  const QImage cached = view.image;
  view.paint(nullptr, 0.41);
  long off = 0;
  for (int y = 0; y < cached.height(); ++y) {
    for (int x = 0; x < cached.width(); ++x) {
      off += std::abs(tint(cached.pixel(x, y)) - tint(view.image.pixel(x, y))) > 96;
    }
  }
  EXPECT_LT(off, 40);  // antialiased edges, not dashes out of place
}

TEST(FarOffPaint, FlowingWiresToTheEndsOfTheNumbersPaint) {
  // A flowing wire toward the view from 3e10 units off, and one between -1e308 and 1e308 (its
  // length is no number), selected: painted with and without kept pictures, over the view.
  Scene scene;
  scene.components = {testing::farOffBox("near", 60, 40), testing::farOffBox("far", 3e10, 260),
                      testing::farOffBox("min", -1e308, 0), testing::farOffBox("max", 1e308, 0)};
  scene.wires = {{"a", {"far", "l"}, {"near", "r"}}, {"b", {"min", "r"}, {"max", "l"}}};
  SolveResultFields fields;
  for (const char* id : {"a", "b"}) {
    fields.wireEnergy.set(id, WireEnergy{.live = true, .v = 230, .flowing = true});
  }
  scene.result = SolveResult(std::move(fields));
  scene.running = true;
  scene.selectedWireId = "b";
  CircuitPaintCache cache;
  for (CircuitPaintCache* kept : {&cache, &cache, static_cast<CircuitPaintCache*>(nullptr)}) {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    CircuitPainter({.scene = &scene, .viewport = {0, 0, 1}, .clock = 0.3}, kept)
        .paint(p, QSizeF(400, 300));
    p.end();
    int drawn = 0;  // the wire from 3e10 leaves "near" (100, 60) to the right
    for (int x = 110; x < 400; ++x) drawn += tint(image.pixel(x, 60)) > 60;
    EXPECT_GT(drawn, 100);
  }
}

TEST(PiecesWithin, CutsAPolylineToTheRectangleFromWhereverItsEndsLie) {
  const std::vector<QPointF> line = {{-4e22, 5}, {4e22, 5}};
  const auto pieces = piecesWithin(line, QRectF(0, 0, 10, 10));
  ASSERT_EQ(pieces.size(), 1u);
  ASSERT_EQ(pieces[0].points.size(), 2u);
  EXPECT_NEAR(pieces[0].points[0].y(), 5, 1e-9);
  EXPECT_FALSE(pieces[0].first || pieces[0].last);
  EXPECT_DOUBLE_EQ(pieces[0].start, 4e22);

  // From near to far: the crossing is found from the near end, exactly.
  const std::vector<QPointF> out = {{2, 2}, {4e22, 4e22 + 2}};
  const auto cut = piecesWithin(out, QRectF(0, 0, 10, 10));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_TRUE(cut[0].first);
  EXPECT_FALSE(cut[0].last);
  EXPECT_EQ(cut[0].start, 0);
  EXPECT_NEAR(cut[0].points.back().x(), 10, 1e-9);
  EXPECT_NEAR(cut[0].points.back().y(), 10, 1e-9);

  // In and out again: two stretches, each with its own start.
  const std::vector<QPointF> loop = {{-5, 5}, {5, 5}, {5, 50}, {8, 50}, {8, 5}, {20, 5}};
  const auto two = piecesWithin(loop, QRectF(0, 0, 10, 10));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].points, (std::vector<QPointF>{{0, 5}, {5, 5}, {5, 10}}));
  EXPECT_DOUBLE_EQ(two[0].start, 5);
  EXPECT_EQ(two[1].points, (std::vector<QPointF>{{8, 10}, {8, 5}, {10, 5}}));
  EXPECT_DOUBLE_EQ(two[1].start, 98);

  // Ends that are not numbers, or too far apart to measure, leave their chords out.
  const std::vector<QPointF> broken = {
      {std::nan(""), 0}, {5, 5}, {6, 6}, {1e308, 1e308}, {-1e308, -1e308}};
  const auto kept = piecesWithin(broken, QRectF(0, 0, 10, 10));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].points, (std::vector<QPointF>{{5, 5}, {6, 6}, {10, 10}}));
  EXPECT_EQ(kept[0].start, 0);
}

TEST(DashIntervals, AStretchOfALongerPathHasTheDashesOfThePath) {
  // The stretch [from, from + 30] of a path, dashed with [10, 4] and an offset, against the
  // same part of the whole path's dashes; and stretches far along it keep whole periods.
  const std::array<double, 2> pattern = {10, 4};
  const std::array<double, 3> odd = {5, 2, 3};
  for (const double offset : {0.0, 1.0, -1.0, 27.5}) {
    for (const double from : {0.0, 3.0, 14.0, 101.25}) {
      for (const std::span<const double> p :
           {std::span<const double>(pattern), std::span<const double>(odd)}) {
        std::vector<std::pair<double, double>> expected;
        for (const auto& [a, b] : dashIntervals(from + 30, p, offset)) {
          if (b > from) expected.emplace_back(std::max(a, from) - from, b - from);
        }
        const auto got = dashIntervals(30, p, offset, from);
        ASSERT_EQ(got.size(), expected.size()) << offset << " " << from;
        for (std::size_t i = 0; i < got.size(); ++i) {
          EXPECT_NEAR(got[i].first, expected[i].first, 1e-9);
          EXPECT_NEAR(got[i].second, expected[i].second, 1e-9);
        }
      }
    }
  }
  // 4e22 and 1e15 are whole numbers of periods of 16: the stretch starts with a dash, or 3 into
  // one.
  const std::array<double, 2> sixteen = {10, 6};
  EXPECT_EQ(dashIntervals(20, sixteen, 0, 4e22).front(), (std::pair<double, double>{0, 10}));
  EXPECT_EQ(dashIntervals(20, sixteen, 0, 1e15 + 3).front(), (std::pair<double, double>{0, 7}));
}

TEST(WholePixels, HoldsRectanglesNearTheViewWhateverTheirCorners) {
  const QRect view(0, 0, 400, 300);
  const QRect far = wholePixels(QRectF(QPointF(-3e22, 10), QPointF(3e22, 20)), view);
  EXPECT_EQ(far.left(), -(1 << 24));
  EXPECT_EQ(far.right(), 399 + (1 << 24) - 1);
  EXPECT_EQ(far.adjusted(-100, -100, 100, 100) & view, QRect(0, 0, 400, 120));
  EXPECT_TRUE((wholePixels(QRectF(std::nan(""), 0, 1, 1), view) & view).isEmpty());
  EXPECT_EQ(wholePixels(QRectF(1.5, 2.25, 3, 4), view), QRect(1, 2, 4, 5));
}

TEST(DashTrack, AWireFromFarOffKeepsItsPixelsPlacesExact) {
  // The track of a straight wire whose start lies 4e22 pixels off: its pixels in the clip count
  // from where the wire comes in, and its dashes stand where the whole wire's would.
  const std::vector<QPointF> points = {{-4e22, 10.5}, {4e22, 10.5}};
  const QRect clip(0, 0, 128, 21);
  const DashTrack track = buildDashTrack(points, 1.4, clip);
  ASSERT_GT(track.size(), 100u);
  EXPECT_EQ(track.bounds & clip, track.bounds);
  for (std::size_t i = 0; i < track.size(); ++i) {
    ASSERT_TRUE(std::isfinite(track.along[i]));
    ASSERT_LT(std::abs(track.along[i]), 200);
  }
  EXPECT_TRUE(std::isinf(track.startAt) && std::isinf(track.endAt));
}

}  // namespace
}  // namespace korvane
