// One mouse move over the canvas asks what lies under the pointer (terminal, wire, component)
// to pick the cursor and the hover mark; at 1,000 components and 1,500 wires that must stay
// under 1 ms. A point over empty canvas is the worst case: every walk runs to its end.
#include <benchmark/benchmark.h>

#include <memory>

#include "canvas/pending_wire.h"
#include "canvas/viewport.h"
#include "interaction/canvas_controller.h"
#include "interaction/wiring_controller.h"
#include "state/sim_controller.h"
#include "support/bench_circuits.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"

namespace korvane {
namespace {

void canvasHover(benchmark::State& state) {
  testing::CircuitBuilder circuit = testing::mixedProject(1000, 1500);
  testing::FakeClock clock;
  testing::FakeTimerSource timers(&clock);
  SimControllerOptions options;
  options.clock = &clock;
  options.timers = &timers;
  SimController sim(nullptr, std::move(options));
  for (CompInstance& c : circuit.comps) sim.circuit().addComponent(std::move(c));
  for (WireData& w : circuit.wires) sim.circuit().addWire(std::move(w));
  ViewportNotifier viewport;
  viewport.set({-200, -100, 0.8});
  PendingWireNotifier pending;
  const CanvasController canvas(sim, viewport);
  const WiringController wiring(sim, viewport, pending);
  // range(0): 0 over empty canvas, 1 in the middle of the drawing.
  const Point screen = state.range(0) == 0 ? Point{-5000, -5000} : Point{1300, 1700};

  for (auto _ : state) {
    const Point world = viewport.state().screenToWorld(screen);
    benchmark::DoNotOptimize(wiring.hitTestTerminal(screen, 14));
    benchmark::DoNotOptimize(canvas.hitTestWire(world));
    benchmark::DoNotOptimize(canvas.hitTest(world));
  }
}
BENCHMARK(canvasHover)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
