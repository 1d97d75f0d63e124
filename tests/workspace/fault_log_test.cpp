// The fault log: its lines and frame from a result, and on the page: opened by a new error with
// that moment's faults, not refreshed by later ticks, gone with the timer, and never in the way
// of a click on the canvas.
#include "workspace/fault_log.h"

#include <gtest/gtest.h>

#include "canvas/viewport.h"
#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

// The border as soon as one fault has the level "err". The colours are 0xAARRGGBB, so the leading
// FF makes them opaque.
constexpr QRgb kRed = 0xFFEF4444;
// The border in every other case, an empty fault list included.
constexpr QRgb kAmber = 0xFFF59E0B;

// A result that carries nothing but these faults; the other fields keep their defaults.
SolveResult withFaults(std::vector<SimFault> faults) {
  SolveResultFields f;
  f.faults = std::move(faults);
  return SolveResult(std::move(f));
}

// Rows keep the order of the faults. A level other than "err", such as "info", gets the amber
// text, and the single error in the middle of the third case is enough to turn the border red. An
// empty list still gives one row, in red text inside an amber border.
TEST(FaultLogOfTest, OneLinePerFaultColouredByLevelAndTheBorderByAnyError) {
  struct Case {
    std::vector<SimFault> faults;
    std::vector<FlRowSpec> rows;
    QRgb border;
  } const cases[] = {
      {{}, {{kFaultLightRed, "Circuit fault detected"}}, kAmber},
      {{{"m1", "Motor overload", "warn"}}, {{kFaultLightAmber, "Motor overload"}}, kAmber},
      {{{"m1", "Motor overload", "warn"}, {"b1", "Short circuit", "err"}, {"x", "Odd", "info"}},
       {{kFaultLightAmber, "Motor overload"},
        {kFaultLightRed, "Short circuit"},
        {kFaultLightAmber, "Odd"}},
       kRed},
  };
  for (const Case& c : cases) {
    const FaultLogSpec spec = faultLogOf(withFaults(c.faults));
    EXPECT_EQ(spec.rows, c.rows);
    EXPECT_EQ(spec.border, c.border);
  }
}

class FaultLogPageTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    // The box position and the click point in the tests below are worked out for this window size.
    window->resize(1280, 720);
    open();
    nextFrame();
  }
  // Starts from a copy of the current scene and swaps only the result, so components placed
  // earlier stay. The update goes through the notifier, as a solver tick's would, and the page
  // reacts to it.
  void publish(std::vector<SimFault> faults) {
    Scene scene = sim().notifier().scene();
    scene.running = true;
    scene.result = withFaults(std::move(faults));
    sim().notifier().update(std::move(scene));
  }
  // Null while the log is closed, so lines() may only be called once it is known to be open.
  FaultLog* log() { return findByKey<FaultLog>(page, "fault_log"); }
  QStringList lines() {
    QStringList out;
    for (const FlRow* row : log()->findChildren<FlRow*>()) out << row->spec().message;
    return out;
  }
};

// A warning alone opens nothing. The error that follows opens the log with the whole list of that
// moment, the older warning included.
TEST_F(FaultLogPageTest, ANewErrorOpensTheLogWithThatMomentsFaultsForFourSeconds) {
  publish({{"m1", "Motor overload", "warn"}});
  EXPECT_EQ(log(), nullptr);
  publish({{"b1", "Short circuit", "err"}, {"m1", "Motor overload", "warn"}});
  ASSERT_NE(log(), nullptr);
  EXPECT_EQ(lines(), (QStringList{"Short circuit", "Motor overload"}));
  EXPECT_EQ(log()->spec().border, kRed);
  // A later tick does not refresh it.
  publish({{"b1", "Short circuit", "err"}, {"b2", "Earth leakage", "err"}});
  EXPECT_EQ(lines(), (QStringList{"Short circuit", "Motor overload"}));
  // The log's whole lifetime on the fake clock; the flush then lets a deferred deletion happen
  // before the lookup.
  timers.advance(SimulatorPageState::kFaultLogMs);
  flushEvents();
  EXPECT_EQ(log(), nullptr);
}

TEST_F(FaultLogPageTest, TheBoxStandsCentredAboveTheBottomAndClicksReachTheCanvas) {
  // A bulb where the box will stand, a little above its bottom edge (545 in the window).
  const QPoint at(640, 530);
  const double ui = UiScale::of(page->canvasStack());
  // Window pixels become the canvas area's own, then are divided by the interface scale into
  // logical ones, which screenToWorld() takes.
  const QPointF inArea = QPointF(page->canvasStack()->mapFrom(window, at)) / ui;
  const Point world = page->state().viewport().state().screenToWorld({inArea.x(), inArea.y()});
  // The position is the bulb's top-left corner, so 20 back on both axes puts the click point
  // inside the bulb.
  const std::string id = sim().placeComponent("bulb", world.x - 20, world.y - 20);

  publish({{"b1", "Short circuit", "err"}});
  ASSERT_NE(log(), nullptr);
  QWidget* box = log()->box();
  const QRect inWindow(box->mapTo(window, QPoint(0, 0)), box->size());
  // QRect::bottom() is the last row inside, so one is added: 720 - 175 = 545.
  EXPECT_EQ(inWindow.bottom() + 1, 720 - 175);  // 140 at 125 %
  EXPECT_NEAR(inWindow.center().x(), 640, 1);
  EXPECT_GE(box->width(), 350);  // 280 at 125 %
  ASSERT_TRUE(inWindow.contains(at));

  // childAt() passes over widgets that are transparent for mouse events, so it finds what a real
  // click would hit.
  QWidget* under = window->childAt(at);
  ASSERT_NE(under, nullptr);
  EXPECT_FALSE(under == log() || log()->isAncestorOf(under));
  EXPECT_TRUE(page->canvasStack()->isAncestorOf(under));
  tapAt(window, at);
  EXPECT_EQ(sim().notifier().scene().selectedId, id);
}

TEST_F(FaultLogPageTest, Screenshots) {
  for (double scale : {1.0, 1.25}) {
    QWidget frame;
    frame.setAutoFillBackground(true);
    frame.setPalette(QPalette(QColor(0xF0, 0xF2, 0xF5)));
    UiScale::setFactor(&frame, scale);
    Scene scene;
    scene.result = withFaults({{"b1", "MCB-1: short circuit between L and N", "err"},
                               {"m1", "Motor 3Ph: running single-phase", "warn"}});
    auto* faults = new FaultLog(scene, &frame);
    const int w = UiScale::px(&frame, 560);
    // The height is asked for at the final width, 560 or 700 px, and the frame is then sized
    // around it.
    const int h = faults->heightForArea(w);
    faults->placeAbove(UiScale::px(&frame, 30) + h, w);
    frame.resize(w, h + UiScale::px(&frame, 70));
    frame.show();
    EXPECT_FALSE(grabToPng(&frame, QStringLiteral("fault_log_%1").arg(int(scale * 100))).isEmpty());
  }
}

}  // namespace
}  // namespace korvane
