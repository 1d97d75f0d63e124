// One full simulation step must stay under 5 ms on one core on the largest bench circuits,
// so the 100 ms timer keeps its pace with room for drawing. Every measured tick performs
// both solves and all 24 behaviours: a last, empty behaviour marks a change on each pass.
#include <benchmark/benchmark.h>

#include "engine/tick_orchestrator.h"
#include "engine/trace_power.h"
#include "support/bench_circuits.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;

class ForceSecondSolve final : public Behavior {
 public:
  std::string_view name() const override { return "ForceSecondSolve"; }
  void apply(const Snapshot& snapshot, const SolveResult&, StateDelta& delta, const Clock&,
             TransientStore&, double) const override {
    if (!snapshot.comps.empty()) delta.markChanged(snapshot.comps.front().id);
  }
};

void runTicks(benchmark::State& state, CircuitBuilder circuit) {
  static const ForceSecondSolve kForce;
  BehaviorList behaviors = behaviorList();
  behaviors.push_back(&kForce);
  TickOrchestrator orchestrator(tracePower, behaviors);
  testing::FakeClock clock;
  TransientStore store;
  const Snapshot snapshot = circuit.snapshot();
  // Let coils pull in and loads start, as a running simulation would have.
  for (int i = 0; i < 5; ++i) orchestrator.tick(snapshot, clock, store, 0.1);

  const long long solvesBefore = orchestrator.solveCount();
  for (auto _ : state) {
    TickResult r = orchestrator.tick(snapshot, clock, store, 0.1);
    benchmark::DoNotOptimize(r);
  }
  state.counters["solves/tick"] = static_cast<double>(orchestrator.solveCount() - solvesBefore) /
                                  static_cast<double>(state.iterations());
  state.counters["comps"] = static_cast<double>(circuit.comps.size());
  state.counters["wires"] = static_cast<double>(circuit.wires.size());
}

void BM_FullTickMotorLadder(benchmark::State& state) {
  runTicks(state, testing::motorLadder(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_FullTickMotorLadder)->Arg(5)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_FullTickDistributionBoard(benchmark::State& state) {
  runTicks(state, testing::distributionBoard(static_cast<int>(state.range(0)), 5));
}
BENCHMARK(BM_FullTickDistributionBoard)->Arg(6)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);

// The 24 behaviours alone on a settled circuit's solve: the share of a tick that is not solving.
void BM_BehaviorPassMotorLadder(benchmark::State& state) {
  CircuitBuilder circuit = testing::motorLadder(static_cast<int>(state.range(0)));
  const Snapshot snapshot = circuit.snapshot();
  testing::FakeClock clock;
  TransientStore store;
  TickOrchestrator orchestrator;
  for (int i = 0; i < 5; ++i) orchestrator.tick(snapshot, clock, store, 0.1);
  const SolveResult result = tracePower(snapshot);
  for (auto _ : state) {
    StateDelta delta = applyBehaviors(snapshot, result, clock, store, 0.1);
    benchmark::DoNotOptimize(delta);
  }
}
BENCHMARK(BM_BehaviorPassMotorLadder)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
