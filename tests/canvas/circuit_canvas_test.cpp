#include "canvas/circuit_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <optional>
#include <vector>

#include "canvas/component_render/component_render.h"
#include "canvas/component_render/timer_renderer.h"
#include "data/catalog/catalog.h"
#include "support/canvas/canvas_probe.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"
#include "support/ui/paint_spy.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"

namespace korvane {
namespace {

using testing::FakeClock;
using testing::FakeTimerSource;
using testing::PaintSpy;

// The growth tests run with real durations; the widget fixture sets them to 0.
class GrowthAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override { anim::setDurationFactor(1); }
  FakeTimerSource timers;
  GrowthAnimation growth{timers};
};

TEST_F(GrowthAnimationTest, ReachesItsEndsWithinTheDuration) {
  growth.runTo(true);
  timers.advance(75);
  EXPECT_GT(growth.value(), 0.5);  // eased out: more than half way at half time
  EXPECT_LT(growth.value(), 1);
  timers.advance(75);
  EXPECT_EQ(growth.value(), 1);
  EXPECT_FALSE(growth.running());

  growth.runTo(true);  // an update while complete keeps it there
  EXPECT_FALSE(growth.running());
  EXPECT_EQ(growth.value(), 1);

  growth.runTo(false);
  timers.advance(150);
  EXPECT_EQ(growth.value(), 0);
  EXPECT_EQ(timers.pendingCount(), 0);
}

TEST_F(GrowthAnimationTest, AClearSoonAfterABeginReversesFromWhereItStood) {
  growth.runTo(true);
  timers.advance(50);
  const double reached = growth.progress();
  EXPECT_NEAR(reached, 48.0 / 150, 1e-9);  // the last frame before the clear
  growth.runTo(false);
  EXPECT_EQ(growth.progress(), reached);
  timers.advance(16);
  EXPECT_NEAR(growth.progress(), reached - 16.0 / 150, 1e-9);
  timers.advance(34);  // back at 0 after as long as it had run
  EXPECT_EQ(growth.value(), 0);
  EXPECT_FALSE(growth.running());
}

TEST_F(GrowthAnimationTest, NotifiesEveryStep) {
  int steps = 0;
  const Subscription sub = growth.frames().addListener([&] { ++steps; });
  growth.runTo(true);
  timers.advance(150);
  EXPECT_GE(steps, 9);
}

enum class Flow { stopped, flowing };

// A supply at the origin whose L feeds a lamp at (200, 50) through one wire, at view scale 1:
// stopped, or running with current in the wire.
Scene lampCircuit(Flow flow) {
  Scene scene;
  CompInstance supply = createComponent("pwr1ph", 0, 0);
  supply.id = "S";
  supply.name = "S";
  CompInstance lamp = createComponent("bulb", 200, 50);
  lamp.id = "H";
  lamp.name = "H";
  scene.components = {supply, lamp};
  scene.wires = {WireData{"w1", {"S", "L"}, {"H", "L"}}};
  if (flow == Flow::flowing) {
    SolveResultFields fields;
    fields.wireEnergy.set("w1", WireEnergy{.live = true, .v = 220, .flowing = true});
    scene.result = SolveResult(std::move(fields));
    scene.running = true;
  }
  return scene;
}

// Ten lamps in a row fed by flowing wires, running.
Scene lampRow() {
  Scene scene = lampCircuit(Flow::flowing);
  SolveResultFields fields;
  fields.wireEnergy.set("w1", WireEnergy{.live = true, .v = 220, .flowing = true});
  for (int i = 0; i < 10; ++i) {
    CompInstance lamp = createComponent("bulb", 20 + 37.3 * i, 180);
    lamp.id = "L" + std::to_string(i);
    lamp.name = lamp.id;
    scene.components.push_back(lamp);
    const std::string wire = "v" + std::to_string(i);
    scene.wires.push_back(WireData{wire, {"S", "L"}, {lamp.id, "L"}});
    fields.wireEnergy.set(wire, WireEnergy{.live = true, .v = 220, .flowing = true});
  }
  scene.result = SolveResult(std::move(fields));
  return scene;
}

class CircuitCanvasTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window.resize(400, 300);
    canvas = new CircuitCanvas(sources(), {.timers = &timers}, &window);
    canvas->resize(400, 300);
  }
  CanvasSources sources() { return {&sim, &viewport, &pending, &hover}; }
  // The lamp row on show, its clock running past the first frames.
  void showRunningLampRow() {
    sim.update(lampRow());
    window.show();
    testing::flushEvents();
    timers.advance(40);
    testing::flushEvents();
  }
  void showRunningOverDots();
  // One step of a drag: the view moves three pixels and the events it posts are handled.
  void panRight() {
    ViewportState v = viewport.state();
    v.offsetX += 3;
    viewport.set(v);
    testing::flushEvents();
  }

  FakeTimerSource timers;
  SimNotifier sim{Scene{}};
  ViewportNotifier viewport;
  PendingWireNotifier pending;
  HoverNotifier hover;
  QWidget window;
  CircuitCanvas* canvas = nullptr;
};

TEST_F(CircuitCanvasTest, TheClockRunsOnlyWhileSomethingMovesInView) {
  window.show();
  EXPECT_FALSE(canvas->ticking());  // nothing moves in an empty circuit
  sim.update(lampCircuit(Flow::flowing));
  EXPECT_TRUE(canvas->ticking());
  timers.advance(1000);
  // The last tick came at 992 ms: the clock stands on the display frame nearest it.
  EXPECT_NEAR(canvas->clock(), 60 / 60.0, 1e-9);

  window.hide();
  EXPECT_FALSE(canvas->ticking());
  timers.advance(5000);
  EXPECT_NEAR(canvas->clock(), 60 / 60.0, 1e-9);

  window.show();
  timers.advance(160);
  EXPECT_NEAR(canvas->clock(), 69 / 60.0, 1e-9);  // 1,152 ms

  window.setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(canvas->ticking());
  window.setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(canvas->ticking());

  // Stopped, the same circuit holds still, and so does the clock.
  sim.update(lampCircuit(Flow::stopped));
  EXPECT_FALSE(canvas->ticking());
  timers.advance(1000);
  EXPECT_NEAR(canvas->clock(), 69 / 60.0, 1e-9);
  EXPECT_EQ(timers.pendingCount(), 0);
}

TEST_F(CircuitCanvasTest, AFrozenClockHoldsItsValue) {
  sim.update(lampCircuit(Flow::flowing));
  window.show();
  canvas->freezeClock(170.5);  // taken modulo the clock's period
  EXPECT_DOUBLE_EQ(canvas->clock(), 2.5);
  EXPECT_FALSE(canvas->ticking());
  timers.advance(1000);
  EXPECT_DOUBLE_EQ(canvas->clock(), 2.5);
  canvas->unfreezeClock();
  timers.advance(32);
  EXPECT_NEAR(canvas->clock(), 152 / 60.0, 1e-9);  // 2,532 ms
}

TEST_F(CircuitCanvasTest, FramesRepaintOnlyTheFlowingWires) {
  sim.update(lampCircuit(Flow::flowing));
  window.show();
  testing::flushEvents();
  PaintSpy spy(canvas);
  timers.advance(16);
  testing::flushEvents();
  ASSERT_EQ(spy.paints, 1);
  // The wire runs from the supply's L (24, 90) to the lamp's L (210, 106): under the wire, not
  // across the view.
  const QRect wire = spy.painted.boundingRect();
  EXPECT_TRUE(wire.contains(QPoint(30, 92)));
  EXPECT_TRUE(wire.contains(QPoint(205, 104)));
  EXPECT_LT(wire.height(), 40);
  EXPECT_FALSE(spy.painted.contains(QPoint(300, 250)));
}

TEST_F(CircuitCanvasTest, ARunningViewKeepsNoPicturesWhileABodyTurns) {
  // A turning body is drawn in its turn among the others: while one turns every frame is drawn
  // whole, and once none does the view keeps its still pictures again.
  Scene turning = lampRow();
  CompInstance motor = createComponent("mot3ph", 300, 20);
  motor.id = "M";
  motor.state = "on";
  turning.components.push_back(motor);
  ASSERT_TRUE(bodyMoves(turning.components.back()));
  Scene still = turning;
  still.components.back().state = "off";
  window.show();
  for (const Scene* scene : {&turning, &still, &turning}) {
    const bool turns = scene == &turning;
    SCOPED_TRACE(turns ? "turning" : "still");
    sim.update(*scene);
    testing::flushEvents();
    timers.advance(40);
    testing::flushEvents();
    EXPECT_EQ(CanvasProbe::stillView(*canvas).has_value(), !turns);
  }
}

TEST_F(CircuitCanvasTest, ANewSceneRepaintsOnlyWhereItDrawsDifferently) {
  sim.update(lampCircuit(Flow::stopped));
  window.show();
  testing::flushEvents();
  PaintSpy spy(canvas);

  sim.update(lampCircuit(Flow::stopped));  // the same picture again
  testing::flushEvents();
  EXPECT_EQ(spy.paints, 0);

  Scene lampOn = lampCircuit(Flow::stopped);
  lampOn.components[1].state = "on";
  sim.update(lampOn);
  testing::flushEvents();
  ASSERT_EQ(spy.paints, 1);
  EXPECT_TRUE(spy.painted.boundingRect().contains(QRect(200, 60, 44, 56)));  // the lamp
  EXPECT_FALSE(spy.painted.contains(QPoint(50, 45)));                        // the supply

  spy.reset();
  Scene moved = lampOn;
  moved.components[1].x += 10;  // the circuit itself changed: the whole view
  sim.update(moved);
  testing::flushEvents();
  EXPECT_EQ(spy.painted.boundingRect(), canvas->rect());

  spy.reset();
  canvas->setShowLabels(false);
  testing::flushEvents();
  EXPECT_EQ(spy.painted.boundingRect(), canvas->rect());
}

TEST_F(CircuitCanvasTest, ATimeSwitchRepaintsWhenTheMinuteTurns) {
  FakeClock wall;
  wall.setTimeOfDay(10, 15, 42);
  setTimeSwitchClock(&wall);
  Scene scene;
  scene.components = {createComponent("timer_tsw", 20, 20)};
  sim.update(scene);
  window.show();
  testing::flushEvents();
  EXPECT_FALSE(canvas->ticking());
  EXPECT_TRUE(canvas->waitingForMinute());
  PaintSpy spy(canvas);
  timers.advance(17'000);
  testing::flushEvents();
  EXPECT_EQ(spy.paints, 0);
  wall.setTimeOfDay(10, 16, 0);
  timers.advance(1'000);
  testing::flushEvents();
  EXPECT_EQ(spy.paints, 1);
  EXPECT_TRUE(canvas->waitingForMinute());  // and the next minute
  window.hide();
  EXPECT_FALSE(canvas->waitingForMinute());
  setTimeSwitchClock(nullptr);
}

TEST_F(CircuitCanvasTest, APendingWireDrivesTheGrowth) {
  anim::setDurationFactor(1);
  pending.begin({"a", "t"}, {0, 0}, "red");
  timers.advance(150);
  EXPECT_EQ(canvas->growth(), 1);
  pending.update({5, 5}, std::nullopt);
  EXPECT_EQ(canvas->growth(), 1);
  pending.clear();
  timers.advance(150);
  EXPECT_EQ(canvas->growth(), 0);

  // After the view is gone, a notification reaches nobody.
  delete canvas;
  canvas = nullptr;
  pending.begin({"a", "t"}, {0, 0}, "red");
  EXPECT_FALSE(pending.hasListeners());
  EXPECT_EQ(timers.pendingCount(), 0);
}

TEST_F(CircuitCanvasTest, TheSubscriptionsFollowNewSources) {
  PendingWireNotifier other;
  canvas->setSources({&sim, &viewport, &other, &hover});
  EXPECT_FALSE(pending.hasListeners());
  EXPECT_TRUE(other.hasListeners());
  other.begin({"a", "t"}, {0, 0}, "red");  // durations are 0 in widget tests
  EXPECT_EQ(canvas->growth(), 1);
}

TEST_F(CircuitCanvasTest, AWheelStepDrawsNoFrameOfEveryBodyAndSettlesOnTheSharpFrame) {
  // A running canvas that makes two pictures a step: the step's first frame lays the last
  // zoom's pictures scaled, the bodies of the new zoom are drawn a few per timer turn, and the
  // frame once they are all made is the one a canvas opened at that zoom paints.
  delete canvas;
  canvas = new CircuitCanvas(sources(), {.timers = &timers, .refineBatch = 2}, &window);
  canvas->resize(400, 300);
  canvas->freezeClock(1.5);
  sim.update(lampRow());
  window.show();
  testing::flushEvents();
  const PaintTally& tally = CanvasProbe::tally(*canvas);
  ASSERT_TRUE(CanvasProbe::stillView(*canvas));
  const int bodies = tally.bodyRenders;

  viewport.set(viewport.state().zoomedAbout({200, 150}, 1.1));
  testing::flushEvents();
  EXPECT_TRUE(canvas->refining());
  EXPECT_EQ(tally.bodyRenders, bodies);
  EXPECT_EQ(tally.previewPaints, 1);

  int turns = 0;
  while (canvas->refining()) {
    const int made = tally.bodyRenders;
    timers.advance(1);
    testing::flushEvents();
    EXPECT_LE(tally.bodyRenders - made, 2);
    ASSERT_LT(++turns, 100);
  }
  EXPECT_GT(turns, 5);
  EXPECT_GT(tally.bodyRenders, bodies);

  CircuitCanvas opened(sources(), {.timers = &timers}, &window);
  opened.resize(400, 300);
  opened.freezeClock(1.5);
  EXPECT_EQ(canvas->grab().toImage(), opened.grab().toImage());
}

// A dot grid like the page's, for canvases that lay what lies beneath them.
void paintDots(QPainter& p, QSizeF size) {
  for (double y = 7; y < size.height(); y += 20) {
    for (double x = 3; x < size.width(); x += 20) p.fillRect(QRectF(x, y, 2, 2), 0xFFD1D5DB);
  }
}

// A running canvas over the dots that makes two pictures a refining step, its clock ticking.
void CircuitCanvasTest::showRunningOverDots() {
  delete canvas;
  canvas = new CircuitCanvas(sources(), {.timers = &timers, .refineBatch = 2}, &window);
  canvas->resize(400, 300);
  canvas->setBackground(paintDots);
  showRunningLampRow();
}

TEST_F(CircuitCanvasTest, AWheelStepsSharpFrameLaysPicturesMadeBetweenFramesAndDrawsNoneWhole) {
  // Over a background and with the clock running: while the new zoom is made, the clock's frames
  // keep coming (the last zoom's frames scaled, their dashes moving on); its still pictures are
  // made in bands over the timer turns between them, so the frame once they are all made only
  // lays them. It is the frame of a canvas opened at that zoom.
  showRunningOverDots();
  ASSERT_TRUE(canvas->ticking());
  ASSERT_TRUE(CanvasProbe::stillView(*canvas));
  const PaintTally& tally = CanvasProbe::tally(*canvas);
  const int stills = tally.stillRenders;
  const int bands = tally.stillBands;

  viewport.set(viewport.state().zoomedAbout({200, 150}, 1.1));
  timers.advance(17);  // the step shows with the clock's next frame
  testing::flushEvents();
  ASSERT_TRUE(canvas->refining());
  const int frames = canvas->framesPainted();
  const double clock = canvas->clock();
  int turns = 0;
  while (canvas->refining()) {
    timers.advance(4);
    testing::flushEvents();
    ASSERT_LT(++turns, 200);
  }
  EXPECT_GT(canvas->clock(), clock);  // the clock's frames fell due meanwhile
  // One a display frame, and the sharp frame.
  const int due = turns * 4 / 17;
  EXPECT_GE(canvas->framesPainted() - frames, due) << turns << " turns";
  EXPECT_GT(canvas->framesPainted() - frames, 1);
  EXPECT_GE(tally.stillBands - bands, 2);
  EXPECT_EQ(tally.stillRenders, stills);

  canvas->freezeClock(1.5);
  CircuitCanvas opened(sources(), {.timers = &timers}, &window);
  opened.resize(400, 300);
  opened.setBackground(paintDots);
  opened.freezeClock(1.5);
  EXPECT_EQ(canvas->grab().toImage(), opened.grab().toImage());
  EXPECT_EQ(tally.stillRenders, stills);
}

TEST_F(CircuitCanvasTest, WhileTheClockRunsANewZoomShowsWholeWithTheClocksFramesOnly) {
  // The step that makes a zoom's last band paints nothing of its own: frames come a display frame
  // apart, as the clock's, while the zoom is made and after, and the frame that lays the new
  // pictures repaints the whole view, also when work held for a frame (a tick of the simulation)
  // puts the next step off past the clock's next frame.
  showRunningOverDots();
  ASSERT_TRUE(canvas->ticking());
  testing::PaintSpy spy(canvas);
  for (const bool holdWork : {false, true}) {
    SCOPED_TRACE(holdWork ? "with held work" : "alone");
    const double zoom = holdWork ? 1.0 / 1.1 : 1.1;
    viewport.set(viewport.state().zoomedAbout({200, 150}, zoom));
    timers.advance(17);
    testing::flushEvents();
    ASSERT_TRUE(canvas->refining());
    int turn = 0, held = 0;
    std::vector<int> frameTurns;
    std::optional<QRegion> laidNew;  // what the frame that laid the new pictures repainted
    while ((canvas->refining() || !laidNew) && turn < 1000) {
      // As the simulation's ticks, 100 ms apart.
      if (holdWork && turn % 100 == 0) canvas->whenFrameAllows([&held] { ++held; });
      const int frames = canvas->framesPainted();
      spy.reset();
      timers.advance(1);
      testing::flushEvents();
      ++turn;
      if (canvas->framesPainted() == frames) continue;
      frameTurns.push_back(turn);
      if (!canvas->refining()) laidNew = spy.painted;
    }
    ASSERT_TRUE(laidNew);
    EXPECT_TRUE((QRegion(canvas->rect()) - *laidNew).isEmpty())
        << laidNew->rectCount() << " rectangles";
    if (holdWork) {
      EXPECT_GT(held, 0);
    }
    ASSERT_GT(frameTurns.size(), 3u);
    for (std::size_t i = 1; i < frameTurns.size(); ++i) {
      EXPECT_GE(frameTurns[i] - frameTurns[i - 1], TimerSource::kFrameIntervalMs)
          << "frames at turns " << frameTurns[i - 1] << " and " << frameTurns[i];
    }
  }
}

TEST_F(CircuitCanvasTest, WhileTheClockRunsAZoomIsMadeOneStepAFrame) {
  // The steps that make a new zoom's pictures follow the clock's frames, one after each, so that
  // a frame and its step share a frame's time and never crowd the next frame out. (With the
  // clock stopped no frame comes: they follow each other a timer turn apart, as the wheel step
  // of a frozen canvas shows.)
  showRunningOverDots();
  ASSERT_TRUE(canvas->ticking());
  viewport.set(viewport.state().zoomedAbout({200, 150}, 1.1));
  timers.advance(17);
  testing::flushEvents();
  ASSERT_TRUE(canvas->refining());
  const int frames = canvas->framesPainted();
  const int steps = canvas->refineSteps();
  for (int turn = 0; turn < 1000 && canvas->refining(); ++turn) {
    timers.advance(1);
    testing::flushEvents();
  }
  EXPECT_FALSE(canvas->refining());
  EXPECT_GT(canvas->refineSteps() - steps, 1);
  // The frame that showed the step asked for the first.
  EXPECT_LE(canvas->refineSteps() - steps, canvas->framesPainted() - frames + 1);
}

TEST_F(CircuitCanvasTest, AZoomTakenBackBeforeItIsMadeTakesNoMoreSteps) {
  // Back at the kept view while the new zoom was still being made: the steps stop, and none
  // starts making the kept view's pictures again behind frames that throw them away.
  showRunningOverDots();
  ASSERT_TRUE(canvas->ticking());
  const ViewportState kept = viewport.state();
  viewport.set(kept.zoomedAbout({200, 150}, 1.1));
  timers.advance(17);
  testing::flushEvents();
  ASSERT_TRUE(canvas->refining());
  // A millisecond at a time until the count moves on.
  auto untilMore = [&](auto count) {
    const int before = count();
    for (int ms = 0; ms < 40 && count() == before; ++ms) {
      timers.advance(1);
      testing::flushEvents();
    }
    return count() > before;
  };
  // One step made, the zoom not done yet.
  ASSERT_TRUE(untilMore([&] { return canvas->refineSteps(); }));
  ASSERT_TRUE(canvas->refining());
  viewport.set(kept);
  const int frames = canvas->framesPainted();
  ASSERT_TRUE(untilMore([&] { return canvas->framesPainted(); }));
  ASSERT_FALSE(canvas->refining());
  const int stepsBack = canvas->refineSteps();
  for (int ms = 0; ms < 1000; ++ms) {
    timers.advance(1);
    testing::flushEvents();
  }
  EXPECT_GT(canvas->framesPainted(), frames + 30);
  EXPECT_EQ(canvas->refineSteps(), stepsBack) << "steps go on for a view already shown";
}

TEST_F(CircuitCanvasTest, WorkThatMayWaitAFrameKeepsOutOfTheFramesOfANewZoom) {
  // A piece of a tick of the simulation handed over while a new zoom fills the frames runs right
  // after the next frame, in place of that frame's step of refining; the frame that shows the
  // moved view takes no step either. With nothing to wait for it runs at once, and a piece it
  // hands over waits for the next frame; a piece that held work hands over runs with it.
  showRunningOverDots();
  ASSERT_TRUE(canvas->ticking());
  std::vector<int> ranAfterFrame;
  auto work = [&] { ranAfterFrame.push_back(canvas->framesPainted()); };
  // Until the next frame is painted, a millisecond at a time; what is due at once after it has
  // not run yet.
  auto untilFrame = [&] {
    const int before = canvas->framesPainted();
    for (int ms = 0; ms < 40 && canvas->framesPainted() == before; ++ms) {
      timers.advance(1);
      testing::flushEvents();
    }
    ASSERT_EQ(canvas->framesPainted(), before + 1);
  };
  auto afterFrame = [&] {
    timers.advance(0);
    testing::flushEvents();
  };
  // Two pieces, the second handed over by the first.
  std::vector<int> second;
  auto twoPieces = [&] {
    work();
    canvas->whenFrameAllows([&] { second.push_back(canvas->framesPainted()); });
  };
  canvas->whenFrameAllows(twoPieces);
  EXPECT_EQ(ranAfterFrame, std::vector<int>{canvas->framesPainted()});
  EXPECT_TRUE(second.empty()) << "handed over by work that ran at once: it waits for a frame";
  untilFrame();
  EXPECT_TRUE(second.empty());
  afterFrame();
  EXPECT_EQ(second, std::vector<int>{canvas->framesPainted()});

  const int frames = canvas->framesPainted();
  const int steps = canvas->refineSteps();
  viewport.set(viewport.state().zoomedAbout({200, 150}, 1.1));
  canvas->whenFrameAllows(work);
  EXPECT_EQ(ranAfterFrame.size(), 1u) << "a moved view waits for its frame";
  untilFrame();
  ASSERT_TRUE(canvas->refining());
  afterFrame();
  EXPECT_EQ(ranAfterFrame.back(), frames + 1);
  EXPECT_EQ(canvas->refineSteps(), steps) << "the frame of the moved view takes no step";

  // The zoom still being made: held again, and the step waits for the frame after; what the
  // held work hands over runs with it.
  canvas->whenFrameAllows(twoPieces);
  EXPECT_EQ(ranAfterFrame.size(), 2u);
  untilFrame();
  afterFrame();
  EXPECT_EQ(ranAfterFrame.back(), frames + 2);
  EXPECT_EQ(second.back(), frames + 2);
  EXPECT_EQ(canvas->refineSteps(), steps);
  untilFrame();
  afterFrame();
  EXPECT_EQ(canvas->refineSteps(), steps + 1);
  EXPECT_EQ(ranAfterFrame.size(), 3u);

  // Should no frame come (the window hidden), held work still runs, at the latest.
  ASSERT_TRUE(canvas->refining());
  canvas->whenFrameAllows(work);
  ASSERT_TRUE(canvas->holdsWork());
  window.hide();
  timers.advance(CircuitCanvas::kHeldMostMs);
  testing::flushEvents();
  EXPECT_EQ(ranAfterFrame.size(), 4u);
  EXPECT_FALSE(canvas->holdsWork());
  ASSERT_FALSE(canvas->ticking());
  canvas->whenFrameAllows(work);
  EXPECT_EQ(ranAfterFrame.size(), 5u) << "no frames to come: at once";
}

TEST_F(CircuitCanvasTest, HeldWorkKeepsOutOfTheFrameThatLaysANewZoom) {
  // The frame that lays a zoom's new pictures is the heaviest of the zoom: work held while the
  // zoom is made (ticks, 50 ms apart, at every phase against the zoom) never runs in the frame's
  // time before it, and still runs within kHeldMostMs of the frame it waited for.
  showRunningOverDots();
  ASSERT_TRUE(canvas->ticking());
  int beforeLaying = 0, ran = 0;
  for (int phase = 0; phase < 50; phase += 3) {
    SCOPED_TRACE(phase);
    viewport.set(viewport.state().zoomedAbout({200, 150}, phase % 2 ? 1.1 : 1.0 / 1.1));
    std::vector<int> ranAfter;  // frames painted when each held work ran
    std::optional<int> laying;  // the frame that laid the new pictures
    int heldAt = -1;
    for (int turn = 0; turn < 2000 && !(laying && !canvas->holdsWork()); ++turn) {
      if (turn % 50 == phase) {
        heldAt = turn;
        canvas->whenFrameAllows([&] { ranAfter.push_back(canvas->framesPainted()); });
      }
      const bool wasRefining = canvas->refining();
      timers.advance(1);
      testing::flushEvents();
      if (canvas->holdsWork()) {
        ASSERT_LE(turn - heldAt, 2 * CircuitCanvas::kHeldMostMs);
      }
      if (wasRefining && !canvas->refining() && !laying) laying = canvas->framesPainted();
    }
    ASSERT_TRUE(laying);
    for (const int frame : ranAfter) {
      EXPECT_NE(frame, *laying - 1) << "work ran in the laying frame's time";
    }
    ran += int(ranAfter.size());
    beforeLaying += int(std::count(ranAfter.begin(), ranAfter.end(), *laying));
  }
  EXPECT_GT(ran, 0);
  EXPECT_GT(beforeLaying, 0) << "no phase held work over the laying frame";
}

TEST_F(CircuitCanvasTest, WhileTheClockRunsAMovedViewRepaintsWithItsNextFrame) {
  // A drag's events come faster than a display shows frames: the view repaints once a frame.
  // With the clock stopped it repaints at once.
  showRunningLampRow();
  ASSERT_TRUE(canvas->ticking());
  const int frames = canvas->framesPainted();
  for (int i = 0; i < 5; ++i) panRight();
  EXPECT_EQ(canvas->framesPainted(), frames);
  timers.advance(17);
  testing::flushEvents();
  EXPECT_EQ(canvas->framesPainted(), frames + 1);

  canvas->freezeClock(1.5);
  testing::flushEvents();
  const int frozen = canvas->framesPainted();
  panRight();
  EXPECT_EQ(canvas->framesPainted(), frozen + 1);
}

TEST_F(CircuitCanvasTest, WithTheClockStoppedADragRepaintsOnceADisplayFrame) {
  // Mouse moves at 250 Hz over a stopped circuit: the first shows at once, the rest on a 60 Hz
  // grid, and the view is current once the drag stops.
  sim.update(lampCircuit(Flow::stopped));
  window.show();
  testing::flushEvents();
  ASSERT_FALSE(canvas->ticking());
  const int frames = canvas->framesPainted();
  panRight();
  EXPECT_EQ(canvas->framesPainted(), frames + 1);
  for (int i = 0; i < 50; ++i) {  // 200 ms
    timers.advance(4);
    panRight();
  }
  const int dragged = canvas->framesPainted() - frames;
  EXPECT_GE(dragged, 11);
  EXPECT_LE(dragged, 14);  // 200 ms at 60 Hz, and the first
  timers.advance(17);      // the last move shows with the next frame
  testing::flushEvents();
  EXPECT_EQ(canvas->framesPainted(), frames + dragged + 1);

  // Still for a frame, the pacing ends and the next move shows at once again.
  timers.advance(40);
  testing::flushEvents();
  EXPECT_EQ(timers.pendingCount(), 0);
  const int still = canvas->framesPainted();
  panRight();
  EXPECT_EQ(canvas->framesPainted(), still + 1);
}

TEST_F(CircuitCanvasTest, ARunStoppedWhileAZoomIsMadeDrawsItWholeAndWaitsNoMore) {
  canvas->freezeClock(1.5);
  sim.update(lampRow());
  window.show();
  testing::flushEvents();
  viewport.set(viewport.state().zoomedAbout({200, 150}, 1.1));
  testing::flushEvents();
  ASSERT_TRUE(canvas->refining());

  Scene stopped = lampRow();
  stopped.running = false;
  sim.update(stopped);
  testing::flushEvents();
  EXPECT_FALSE(canvas->refining());
  const int frames = canvas->framesPainted();
  for (int turn = 0; turn < 10; ++turn) {
    timers.advance(1);
    testing::flushEvents();
  }
  EXPECT_FALSE(canvas->refining());
  EXPECT_LE(canvas->framesPainted(), frames + 1);
}

// A cut handed back comes back as it was while nothing under its region draws differently,
// whether the canvas cut it from the pictures a running view keeps or drew it afresh (stopped);
// a new state of the circuit makes again only the cuts it reaches, a moved view every cut.
TEST_F(CircuitCanvasTest, ABlurredCutIsMadeAgainOnlyWhereTheViewDrawsDifferently) {
  const QRect overSupply(0, 0, 100, 100);
  const QRect overLastLamp(330, 150, 70, 100);
  Scene stopped = lampRow();
  stopped.running = false;
  for (Scene scene : {lampRow(), stopped}) {
    SCOPED_TRACE(scene.running ? "running" : "stopped");
    sim.update(scene);
    window.show();
    testing::flushEvents();
    ASSERT_EQ(CanvasProbe::stillView(*canvas).has_value(), scene.running);
    const int drawn = CanvasProbe::cutsDrawn(*canvas);
    const BlurredCut supply = canvas->blurredCut(overSupply, 6, 0.25);
    const BlurredCut lamp = canvas->blurredCut(overLastLamp, 6, 0.25);
    ASSERT_EQ(supply.picture.size(), overSupply.size());
    EXPECT_NE(supply.serial, lamp.serial);
    EXPECT_EQ(canvas->blurredCut(overSupply, 6, 0.25, supply).serial, supply.serial);
    EXPECT_NE(canvas->blurredCut(overSupply, 4, 0.25, supply).serial, supply.serial);

    // The last lamp lit: only the cut over it is made again.
    scene.components.back().energized = !scene.components.back().energized;
    sim.update(scene);
    testing::flushEvents();
    EXPECT_EQ(canvas->blurredCut(overSupply, 6, 0.25, supply).serial, supply.serial);
    EXPECT_NE(canvas->blurredCut(overLastLamp, 6, 0.25, lamp).serial, lamp.serial);
    // Running, every cut came from the kept pictures; stopped, each made was drawn.
    EXPECT_EQ(CanvasProbe::cutsDrawn(*canvas) - drawn, scene.running ? 0 : 4);

    ViewportState v = viewport.state();
    v.offsetX += 3;
    viewport.set(v);
    testing::flushEvents();
    EXPECT_NE(canvas->blurredCut(overSupply, 6, 0.25, supply).serial, supply.serial);
    viewport.set(ViewportState{});
  }
}

TEST_F(CircuitCanvasTest, DrawsUnderTheUiScaleThenTheViewport) {
  UiScale::setFactor(&window, 1.25);
  canvas->resize(500, 500);
  const CompInstance c{.id = "a", .defId = "test", .x = 100, .y = 100, .w = 40, .h = 40};
  Scene scene;
  scene.components = {c};
  sim.update(scene);
  viewport.set({10, 20, 2});

  // World (100, 100) sits at logical (210, 220), widget pixel (262.5, 275).
  EXPECT_EQ(canvas->worldToWidget({100, 100}), QPointF(262.5, 275));
  EXPECT_EQ(canvas->widgetToWorld({262.5, 275}), QPointF(100, 100));

  QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter p(&image);
  canvas->paintFrame(p);
  p.end();
  // The placeholder body is inset 2 units: it starts at widget 262.5 + 2 * 2.5 = 267.5.
  EXPECT_EQ(image.pixel(262, 320), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(270, 320), 0xFFF1F5F9);
  EXPECT_EQ(image.pixel(258, 320), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace korvane
