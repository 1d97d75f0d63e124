// The controller's own share of a tick (the scene copy, motor rotations and solenoid motion)
// must stay under 2 ms on one core at 500 components: the solve is replaced here by a step that
// hands back a finished result, so only the controller's work is measured.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "state/sim_controller.h"
#include "support/bench_circuits.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"

namespace korvane {
namespace {

class CannedDriver final : public SolveDriver {
 public:
  explicit CannedDriver(SolveResult result) : result_(std::move(result)) {}
  TickResult solve(const Snapshot&, const Clock&, TransientStore&, double) override {
    return TickResult{result_};
  }

 private:
  SolveResult result_;
};

void controllerTick(benchmark::State& state) {
  const int target = static_cast<int>(state.range(0));
  // Motor starters (breaker, contactor, overload, motor, push buttons) up to about the size,
  // then solenoids in motion to fill it up.
  testing::CircuitBuilder circuit = testing::motorLadder(target / 8);
  SolveResultFields fields;
  for (const CompInstance& c : circuit.comps) {
    if (c.defId == "mot3ph") fields.motorRotation.set(c.id, std::string("FWD"));
  }
  testing::FakeClock clock;
  testing::FakeTimerSource timers(&clock);
  SimControllerOptions options;
  options.driver = std::make_unique<CannedDriver>(SolveResult(std::move(fields)));
  options.clock = &clock;
  options.timers = &timers;
  SimController sim(nullptr, std::move(options));
  for (CompInstance& c : circuit.comps) sim.circuit().addComponent(std::move(c));
  for (WireData& w : circuit.wires) sim.circuit().addWire(std::move(w));
  for (int i = 0; sim.circuit().components().size() < static_cast<std::size_t>(target); ++i) {
    CompInstance sol;
    sol.id = "sol" + std::to_string(i);
    sol.defId = i % 2 ? "sol_ac" : "sol_dc";
    sol.props = Json{{"coilV", 230}};
    sim.circuit().addComponent(std::move(sol));
    sim.circuit().setComponentState("sol" + std::to_string(i), "on");
  }
  sim.run();

  for (auto _ : state) {
    // Keep the solenoids moving, so every tick writes their motion.
    state.PauseTiming();
    for (const CompInstance& c : sim.circuit().components()) {
      if (c.defId == "sol_ac" || c.defId == "sol_dc") {
        sim.circuit().setProp(c.id, "_solElapsedMs", 0.0);
      }
    }
    state.ResumeTiming();
    timers.advance(SimController::kTickIntervalMs);
    benchmark::DoNotOptimize(sim.notifier().scene());
  }
  state.counters["components"] = static_cast<double>(sim.circuit().components().size());
}
BENCHMARK(controllerTick)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
