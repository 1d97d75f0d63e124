#include "workspace/canvas_backdrop.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>

#include "data/catalog/catalog.h"
#include "support/qt/fake_timer_source.h"
#include "support/ui/paint_spy.h"
#include "support/ui/widget_testing.h"

namespace korvane {
namespace {

using testing::FakeTimerSource;

// A supply feeding a row of lamps along the bottom of a 400 x 300 view, its wires flowing.
Scene flowingRow() {
  Scene scene;
  CompInstance supply = createComponent("pwr1ph", 0, 150);
  supply.id = "S";
  scene.components.push_back(supply);
  SolveResultFields fields;
  for (int i = 0; i < 6; ++i) {
    CompInstance lamp = createComponent("bulb", 60 + 50 * i, 220);
    lamp.id = "L" + std::to_string(i);
    scene.components.push_back(lamp);
    const std::string wire = "w" + std::to_string(i);
    scene.wires.push_back(WireData{wire, {"S", "L"}, {lamp.id, "L"}});
    fields.wireEnergy.set(wire, WireEnergy{.live = true, .v = 220, .flowing = true});
  }
  scene.result = SolveResult(std::move(fields));
  scene.running = true;
  return scene;
}

class CanvasBackdropTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window.resize(400, 300);
    canvas = new CircuitCanvas({&sim, &viewport, &pending, &hover}, {.timers = &timers}, &window);
    canvas->resize(400, 300);
    // Where a panel floats, clear of the flowing wires.
    panel = new QWidget(&window);
    panel->setGeometry(250, 10, 140, 90);
    backdrop.setCanvas(canvas);
    sim.update(flowingRow());
    window.show();
    testing::flushEvents();
    frame();
  }
  void frame() {
    timers.advance(TimerSource::kFrameIntervalMs + 1);
    testing::flushEvents();
  }
  const QImage* picture() { return backdrop.picture(panel, panel->rect()); }
  void pan() {
    ViewportState v = viewport.state();
    v.offsetX += 30;
    viewport.set(v);
  }

  FakeTimerSource timers;
  SimNotifier sim{Scene{}};
  ViewportNotifier viewport;
  PendingWireNotifier pending;
  HoverNotifier hover;
  QWidget window;
  CircuitCanvas* canvas = nullptr;
  QWidget* panel = nullptr;
  CanvasBackdrop backdrop{6};
};

TEST_F(CanvasBackdropTest, WhileTheClockRunsAMovedViewsPictureComesWithTheNextFrame) {
  // The frame that moves the view hands out the last view's picture once more and asks for the
  // region again with the clock's next frame, which makes it; the picture is then the one a
  // fresh backdrop makes of that view.
  ASSERT_TRUE(canvas->ticking());
  const QRect region = panel->geometry();
  testing::PaintSpy spy(canvas);
  ASSERT_NE(picture(), nullptr);
  const QImage first = *picture();
  const int renders = backdrop.renders();
  frame();
  ASSERT_FALSE(spy.painted.contains(region)) << "the clock's frames alone reach the region";
  EXPECT_EQ(*picture(), first);
  EXPECT_EQ(backdrop.renders(), renders);

  pan();
  frame();
  EXPECT_EQ(*picture(), first);
  EXPECT_EQ(backdrop.renders(), renders);
  spy.reset();
  frame();
  EXPECT_TRUE((QRegion(region) - spy.painted).isEmpty());
  picture();
  EXPECT_EQ(backdrop.renders(), renders + 1);
  CanvasBackdrop fresh(6);
  fresh.setCanvas(canvas);
  EXPECT_EQ(backdrop.lastPicture(), *fresh.picture(panel, panel->rect()));
  // Asked again within that frame, the picture holds.
  picture();
  EXPECT_EQ(backdrop.renders(), renders + 1);

  // With the clock stopped, a picture that no longer holds is made at once.
  canvas->freezeClock(0.5);
  ASSERT_FALSE(canvas->ticking());
  testing::flushEvents();
  picture();
  const int frozen = backdrop.renders();
  pan();
  testing::flushEvents();
  picture();
  EXPECT_EQ(backdrop.renders(), frozen + 1);
}

}  // namespace
}  // namespace korvane
