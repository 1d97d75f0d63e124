// Real circuits solved by the simulation controller, drawn by the canvas view with its clock
// frozen, saved as PNGs to look at.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "canvas/circuit_canvas.h"
#include "core/error_hooks.h"
#include "data/catalog/catalog.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"
#include "support/ui/widget_testing.h"

namespace korvane {
namespace {

using testing::FakeClock;
using testing::FakeTimerSource;

// Builds circuits through a real SimController on fake time and grabs a CircuitCanvas of the
// resulting scene. The simulation and the canvas have separate timer sources, so letting the
// canvas settle in shoot does not advance the simulation.
class CanvasScreenshots : public testing::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Session state and id counters outlive a single test, so they are cleared before the
    // controller is built.
    resetSimSessionForTests();
    resetIdCountersForTest();
    SimControllerOptions options;
    options.clock = &clock;
    options.timers = &timers;
    sim = std::make_unique<SimController>(nullptr, std::move(options));
  }
  void TearDown() override {
    // The controller goes before the session it worked with is reset, and the base fixture is torn
    // down last.
    sim.reset();
    resetSimSessionForTests();
    ErrorHooks::resetForTests();
    WidgetTest::TearDown();
  }

  // Replaces the generated id with a fixed one that wires can name. An empty state keeps the
  // catalog's default, while the label is assigned even when empty.
  void add(std::string_view type, std::string id, double x, double y, std::string state = {},
           std::string label = {}) {
    CompInstance c = createComponent(type, x, y);
    c.id = std::move(id);
    if (!state.empty()) c.state = std::move(state);
    c.name = std::move(label);
    sim->addComponent(std::move(c));
  }
  void wire(std::string id, std::string from, std::string to, std::string color) {
    auto end = [](const std::string& key) {
      // Splits at the first colon: "S:L" is terminal L of component S. Without a colon, npos + 1
      // wraps to 0 and both halves are the whole key.
      const auto colon = key.find(':');
      return WireEnd{key.substr(0, colon), key.substr(colon + 1)};
    };
    sim->addWire({std::move(id), end(from), end(to), std::move(color)});
  }
  void runFor(int ms) {
    sim->run();
    timers.advance(ms);
  }

  // The canvas over the workspace's page colour, frozen at clock t.
  QString shoot(const Scene& scene, const QString& name, QSize size, ViewportState view,
                double t = 0.3) {
    // A local notifier lets a test draw a scene it has edited itself, without going through the
    // controller. It is declared before the page so that the canvas, a child of the page, is
    // destroyed before the notifier it points to.
    SimNotifier notifier(scene);
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, QColor(0xF8, 0xFA, 0xFC));
    page.setPalette(palette);
    page.resize(size);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new CircuitCanvas({&notifier, &viewport, &pending, &hover},
                                     {.timers = &canvasTimers}, &page);
    layout->addWidget(canvas);
    canvas->freezeClock(t);
    viewport.set(view);
    canvasTimers.advance(200);  // the start terminal's growth, if a wire is pending
    return testing::grabToPng(&page, name);
  }

  // A single-phase board: supply, breaker, two lamps on, a third behind an open switch.
  void buildLampCircuit() {
    add("pwr1ph", "S", 40, 40, {}, "Supply");
    add("mcb1p", "Q1", 200, 40, "on", "Q1");
    add("sw1w_1g", "SW", 300, 50, "off", "S1");
    add("bulb", "H1", 220, 220, {}, "H1");
    add("bulb", "H2", 320, 220, {}, "H2");
    add("bulb", "H3", 440, 220, {}, "H3");
    wire("w1", "S:L", "Q1:T", "red");
    wire("w2", "Q1:B", "H1:L", "brown");
    wire("w3", "H1:L", "H2:L", "brown");
    // A second branch from the breaker, parallel to the lamps: with the switch off, H3 gets no
    // line voltage although its neutral is connected.
    wire("w4", "Q1:B", "SW:L", "brown");
    wire("w5", "SW:SW", "H3:L", "brown");
    wire("w6", "S:N", "H1:N", "blue");
    wire("w7", "H1:N", "H2:N", "blue");
    wire("w8", "H2:N", "H3:N", "blue");
  }

  // A three-phase starter running its motor, and a second rung with its breaker open.
  void buildMotorCircuit() {
    add("pwr3ph", "S", 40, 20, {}, "Supply 3ph");
    add("voltmeter", "V", 320, 60, {}, "V");
    for (int rung = 0; rung < 2; ++rung) {
      const double x = 40 + rung * 260;
      const std::string n = std::to_string(rung + 1);
      add("mcb3p", "Q" + n, x, 200, rung == 0 ? "on" : "off", "Q" + n);
      add("cont_std", "K" + n, x, 340, {}, "K" + n);
      add("olr", "F" + n, x, 520, {}, "F" + n);
      add("mot3ph", "M" + n, x + 10, 700, {}, "M" + n);
      const char* lines[] = {"L1", "L2", "L3"};
      const char* loads[] = {"T1", "T2", "T3"};
      const char* olrIn[] = {"1", "3", "5"};
      const char* olrOut[] = {"2", "4", "6"};
      const char* windings[] = {"U", "V", "W"};
      const char* colors[] = {"brown", "black", "default"};
      for (int p = 0; p < 3; ++p) {
        // For the first rung and phase the four wires run S:L1 to Q1:L1, Q1:T1 to K1:L1, K1:T1 to
        // F1:1 and F1:2 to M1:U. The letter, rung and line together keep the wire ids unique, as
        // in "a1L1".
        const std::string c = colors[p];
        wire("a" + n + lines[p], std::string("S:") + lines[p], "Q" + n + ":" + lines[p], c);
        wire("b" + n + lines[p], "Q" + n + ":" + loads[p], "K" + n + ":" + lines[p], c);
        wire("c" + n + lines[p], "K" + n + ":" + loads[p], "F" + n + ":" + olrIn[p], c);
        wire("d" + n + lines[p], "F" + n + ":" + olrOut[p], "M" + n + ":" + windings[p], c);
      }
      // The coil is fed from the breaker's output, so the open breaker of the second rung cuts off
      // its contactor coil as well as its motor.
      wire("k" + n, "Q" + n + ":T1", "K" + n + ":A1", "red");
      wire("n" + n, "K" + n + ":A2", "S:N", "blue");
    }
    wire("v1", "S:L1", "V:+", "red");
    wire("v2", "V:-", "S:N", "blue");
  }

  // Declaration order matters: timers takes the address of clock, and sim holds pointers to both,
  // so it is declared after them and destroyed first.
  FakeClock clock;
  FakeTimerSource timers{&clock};
  FakeTimerSource canvasTimers;
  std::unique_ptr<SimController> sim;
  ViewportNotifier viewport;
  PendingWireNotifier pending;
  HoverNotifier hover;
};

TEST_F(CanvasScreenshots, LampBoardRunningWithSelectionAndPendingWire) {
  buildLampCircuit();
  runFor(300);
  // This selects on the circuit directly, so repaint() follows before the scene is read from the
  // notifier.
  sim->circuit().select("H2");
  sim->repaint();
  pending.begin({"S", "PE"}, {0, 0}, "green");
  pending.update({452, 280}, WireEnd{"H3", "N"});
  hover.set(WireEnd{"H1", "N"});
  const QString path = shoot(sim->notifier().scene(), "canvas_lamp_board", {560, 340}, {});
  EXPECT_FALSE(path.isEmpty());
  pending.clear();
  hover.clear();
}

TEST_F(CanvasScreenshots, LampBoardStoppedWithASelectedWireZoomed) {
  add("panel_empty", "P", 180, 0, {}, "Board");
  buildLampCircuit();
  sim->selectWire("w3");
  // A view maps world to page as scale × position + offset: H1 at (220, 220) lands at (2 × 220 −
  // 340, 2 × 220 − 330) = (100, 110), which brings the lamps into view and leaves the supply
  // outside. Nothing calls runFor, so the circuit stays stopped.
  const QString path = shoot(sim->notifier().scene(), "canvas_lamp_board_stopped_zoom2", {700, 460},
                             {-340, -330, 2});
  EXPECT_FALSE(path.isEmpty());
}

TEST_F(CanvasScreenshots, MotorStarterRunningWithAFault) {
  buildMotorCircuit();
  runFor(500);
  // A copy, so that the added fault and the selection below stay out of the controller's own
  // scene.
  Scene scene = sim->notifier().scene();
  const SolveResult& r = scene.result;
  // Everything is taken out of the old result here because r refers to scene.result, which is
  // replaced below. The values are matched by position, so they must follow the field order of
  // SolveResultFields.
  SolveResultFields fields{r.nodeV(),         r.compPower(), r.wireEnergy(),
                           r.motorRotation(), r.faults(),    r.breakerCurrents()};
  // The fault is added by hand to the rung whose breaker is open; the simulation did not produce
  // it.
  fields.faults.push_back({"F2", "Overload relay tripped", "err"});
  scene.result = SolveResult(std::move(fields));
  scene.selectedId = "K1";
  // At scale 0.8 the 600 × 680 page shows 750 × 850 world units, enough to reach the motors placed
  // at y = 700.
  const QString path = shoot(scene, "canvas_motor_starter", {600, 680}, {0, 0, 0.8}, 0.45);
  EXPECT_FALSE(path.isEmpty());
}

}  // namespace
}  // namespace korvane
