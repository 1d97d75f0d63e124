// Flowing wires that share an id: each keeps a dash track of its own on every way a frame is
// painted, and the pictures are those of the same wires under ids of their own.
#include "canvas/dash_tracks.h"

#include <gtest/gtest.h>

#include <QImage>

#include "canvas/circuit_painter.h"
#include "core/error_hooks.h"
#include "data/catalog/catalog.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/canvas/canvas_probe.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

// Two boxes and two flowing wires between them, under one id or under two; with a running motor
// (a body the clock draws) when asked.
Scene pairScene(bool oneId, bool motor) {
  Scene scene;
  for (int i = 0; i < 2; ++i) {
    CompInstance c;
    c.id = i == 0 ? "a" : "b";
    c.defId = "test";
    c.x = 20 + 150 * i;
    c.y = 30 + 120 * i;
    c.w = 40;
    c.h = 50;
    c.terminals = std::make_shared<const std::vector<TermDef>>(
        std::vector<TermDef>{{"t1", 7.3, 0, "r"}, {"t2", 33.1, 50, "bk"}});
    scene.components.push_back(std::move(c));
  }
  if (motor) {
    CompInstance m = createComponent("mot3ph", 40, 190);
    m.id = "m";
    m.state = "on";
    m.terminals = std::make_shared<const std::vector<TermDef>>();
    scene.components.push_back(std::move(m));
  }
  const std::string second = oneId ? "w1" : "w2";
  scene.wires = {{"w1", {"a", "t1"}, {"b", "t1"}}, {second, {"a", "t2"}, {"b", "t2"}}};
  SolveResultFields fields;
  for (const std::string id : {"w1", "w2"}) {
    fields.wireEnergy.set(id, WireEnergy{.live = true, .v = 230, .flowing = true});
  }
  scene.running = true;
  scene.result = SolveResult(std::move(fields));
  return scene;
}

// How the frames of a view are painted.
enum class Way { clockBody, pendingWire, zoomPreview, runningFrames };

// Four frames of the scene painted `way` through one cache, over a dotted background, a tick
// apart.
struct Painted {
  std::vector<QImage> frames;
  int trackBuilds = 0;
  int keptFrameRenders = 0;
};

Painted paintFour(Way way, bool oneId) {
  SimNotifier sim(pairScene(oneId, way == Way::clockBody));
  ViewportNotifier viewport;
  PendingWireNotifier pending;
  const HoverNotifier hover;
  if (way == Way::pendingWire) pending.begin({"a", "t1"}, {260, 40}, "");
  QImage background(300, 300, QImage::Format_RGB32);
  background.fill(Qt::white);
  for (int y = 7; y < 300; y += 20) {
    for (int x = 0; x < 300; x += 20) background.setPixel(x, y, 0xFFD1D5DB);
  }
  CircuitPaintCache cache;
  cache.running().setProgressiveZoom(way == Way::zoomPreview);
  const ViewportState start{3.25, 1.5, 1.3};
  Painted out;
  for (int frame = 0; frame < 4; ++frame) {
    // A tick between frames that changes nothing: the dashes are found again.
    if (frame > 0) sim.update(pairScene(oneId, way == Way::clockBody));
    // The preview's frames: the first at the start, then a wheel step whose pictures wait.
    viewport.set(way == Way::zoomPreview && frame > 0 ? start.zoomedAbout({150, 150}, 1.4) : start);
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    CircuitPainter painter(sim, (300 + frame) / 60.0, viewport, pending, hover, 0, true, &cache);
    painter.setBackground(&background);
    painter.paint(p, QSizeF(300, 300));
    p.end();
    out.frames.push_back(std::move(image));
  }
  if (way == Way::zoomPreview) {
    EXPECT_EQ(CanvasProbe::tally(cache).previewPaints, 3);
  }
  out.trackBuilds = CanvasProbe::tally(cache).dashTrackBuilds;
  out.keptFrameRenders = CanvasProbe::tally(cache).keptFrameRenders;
  return out;
}

TEST(DashTracks, WiresOfOneIdKeepATrackEachOnEveryWayAFrameIsPainted) {
  const struct {
    const char* what;
    Way way;
  } cases[] = {{"whole paint with a running motor", Way::clockBody},
               {"whole paint while a wire is drawn", Way::pendingWire},
               {"wheel step preview", Way::zoomPreview},
               {"running frames", Way::runningFrames}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Painted shared = paintFour(c.way, true);
    const Painted distinct = paintFour(c.way, false);
    ASSERT_EQ(shared.frames.size(), distinct.frames.size());
    for (std::size_t i = 0; i < shared.frames.size(); ++i) {
      EXPECT_TRUE(shared.frames[i] == distinct.frames[i]) << "frame " << i;
    }
    // Each wire's track is built once and kept; kept frames serve as they do for distinct ids.
    EXPECT_EQ(distinct.trackBuilds, 2);
    EXPECT_EQ(shared.trackBuilds, distinct.trackBuilds);
    EXPECT_EQ(shared.keptFrameRenders, distinct.keptFrameRenders);
  }
}

TEST(DashTracks, ADocumentWhoseWiresRepeatAnIdPaintsFrameAfterFrame) {
  // Loaded and solved as the page does: a running motor draws each frame whole.
  testing::FakeClock clock;
  testing::FakeTimerSource timers(&clock);
  resetSimSessionForTests();
  resetIdCountersForTest();
  {
    SimController sim(nullptr, {.clock = &clock, .timers = &timers});
    testing::runSync(sim.loadFromJson(QStringLiteral(R"({
      "comps": {"S1": {"id": "S1", "defId": "pwr1ph", "x": 60, "y": 40},
                "M1": {"id": "M1", "defId": "mot1ph", "x": 80, "y": 260}},
      "wires": [{"id": 1, "from": {"id": "S1", "tid": "L"}, "to": {"id": "M1", "tid": "L"}},
                {"id": 1, "from": {"id": "S1", "tid": "N"}, "to": {"id": "M1", "tid": "N"}}]})")));
    sim.run();
    timers.advance(300);
    ViewportNotifier viewport;
    const PendingWireNotifier pending;
    const HoverNotifier hover;
    CircuitPaintCache cache;
    for (int frame = 0; frame < 4; ++frame) {
      QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      QPainter p(&image);
      CircuitPainter(sim.notifier(), frame / 60.0, viewport, pending, hover, 0, true, &cache)
          .paint(p, QSizeF(400, 400));
    }
    EXPECT_EQ(CanvasProbe::tally(cache).dashTrackBuilds, 2);
    sim.stop();
  }
  resetSimSessionForTests();
  ErrorHooks::resetForTests();
}

TEST(DashTracks, AStepForAZoomNoFrameShowedYetKeepsTheShownZoomsTracks) {
  // The frames lay the kept zoom's dashes (A) while steps make a new zoom's (B); the wheel moves
  // on (C) and a step runs before any frame showed it. The frame after asks for A again: its
  // tracks are still there (built again, every one of them would be built within that frame).
  PaintTally tally;
  DashTracks tracks(tally);
  const std::string id = "w1";
  const WireStyle style{.color = 0xFF22C55E, .width = 2.5, .dash = std::array<double, 2>{6, 4}};
  const std::vector<DashTracks::Wire> wires{{&id, {10, 10}, {190, 150}, &style}};
  const std::vector<QPointF> curve{{10, 10}, {190, 150}};
  auto ask = [&](double zoom, std::uint64_t generation) {
    DashTracks::View view;
    view.toDevice = QTransform::fromScale(zoom, zoom);
    view.deviceView = QRect(0, 0, 300, 300);
    view.worldView = QRectF(0, 0, 300 / zoom, 300 / zoom);
    view.generation = generation;
    view.mayBuild = [] { return true; };
    view.curve = [&](const DashTracks::Wire&) -> const std::vector<QPointF>& { return curve; };
    return tracks.dashes(view, wires).strokes.size();
  };
  ASSERT_EQ(ask(1.0, 1), 1u);  // a frame: A
  ask(1.4, 1);                 // a step: B
  ask(1.0, 2);                 // a frame: A
  ask(1.4, 2);                 // a step: B
  ask(1.96, 2);                // the wheel moved on: a step for C
  const int built = tally.dashTrackBuilds;
  ask(1.0, 3);  // the next frame: A
  EXPECT_EQ(tally.dashTrackBuilds, built);
  // A zoom no frame or step asked for lately goes: B, once frames and steps asked for A and C.
  ask(1.96, 3);
  ask(1.0, 4);
  ask(1.96, 4);
  const int before = tally.dashTrackBuilds;
  ask(1.4, 5);
  EXPECT_EQ(tally.dashTrackBuilds, before + 1);
}

TEST(DashTracks, TracksBuiltManyAtOnceAreEachWiresOwnAndStopWhereTheBudgetDoes) {
  // 300 wires, each its own length and slope, built in rounds shared among threads: the budget
  // lets 170 be built, the first 170 in order, and each is the track its wire gets alone.
  PaintTally tally;
  DashTracks many(tally);
  const WireStyle style{.color = 0xFF22C55E, .width = 2.5, .dash = std::array<double, 2>{6, 4}};
  std::vector<std::string> ids;
  std::vector<std::vector<QPointF>> curves;
  for (int i = 0; i < 300; ++i) {
    ids.push_back("w" + std::to_string(i));
    curves.push_back({{5.0 + i % 17, 3.0 + i}, {40.0 + 3 * (i % 50), 9.0 + i * 0.9}});
  }
  std::vector<DashTracks::Wire> wires;
  for (int i = 0; i < 300; ++i) wires.push_back({&ids[i], curves[i][0], curves[i][1], &style});
  auto view = [&](int* budget) {
    DashTracks::View v;
    v.toDevice = QTransform::fromScale(1.5, 1.5);
    v.deviceView = QRect(0, 0, 400, 480);
    v.worldView = QRectF(0, 0, 400 / 1.5, 480 / 1.5);
    v.generation = 1;
    v.mayBuild = [budget] { return !budget || (*budget)-- > 0; };
    v.curve = [&](const DashTracks::Wire& w) -> const std::vector<QPointF>& {
      return curves[static_cast<std::size_t>(&w - wires.data())];
    };
    return v;
  };
  int budget = 170;
  const MovingDashes first = many.dashes(view(&budget), wires);
  ASSERT_EQ(first.strokes.size(), 170u);
  EXPECT_EQ(tally.dashTrackBuilds, 170);
  const MovingDashes all = many.dashes(view(nullptr), wires);
  ASSERT_EQ(all.strokes.size(), 300u);
  EXPECT_EQ(tally.dashTrackBuilds, 300);
  for (std::size_t i = 0; i < 170; ++i) EXPECT_EQ(first.tracks[i], all.tracks[i]) << i;

  PaintTally aloneTally;
  DashTracks alone(aloneTally);
  for (std::size_t i = 0; i < wires.size(); ++i) {
    const MovingDashes one = alone.dashes(view(nullptr), std::span(&wires[i], 1));
    ASSERT_EQ(one.tracks.size(), 1u);
    const DashTrack& a = *one.tracks[0];
    const DashTrack& b = *all.tracks[i];
    EXPECT_TRUE(a.along == b.along && a.across == b.across && a.cell == b.cell &&
                a.bounds == b.bounds)
        << "wire " << i;
  }

  // Two wires alike in id, ends and width, both lacking a track: one track, built once, serves
  // both.
  PaintTally twinTally;
  DashTracks twins(twinTally);
  const std::array<DashTracks::Wire, 2> pair{wires[7], wires[7]};
  DashTracks::View twinView = view(nullptr);
  twinView.curve = [&](const DashTracks::Wire&) -> const std::vector<QPointF>& {
    return curves[7];
  };
  const MovingDashes both = twins.dashes(twinView, pair);
  ASSERT_EQ(both.tracks.size(), 2u);
  EXPECT_EQ(both.tracks[0], both.tracks[1]);
  EXPECT_EQ(twinTally.dashTrackBuilds, 1);
}

}  // namespace
}  // namespace korvane
