// A distribution board must tick well under 5 ms: the breakers' downstream searches walk
// the wire graph once per breaker and must not grow with the square of the board.
#include <benchmark/benchmark.h>

#include "engine/behaviors/protection_behavior.h"
#include "engine/tick_orchestrator.h"
#include "engine/trace_power.h"
#include "support/bench_circuits.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

// The board with every lamp switched on, so each breaker carries a current.
testing::CircuitBuilder litBoard(int breakers) {
  testing::CircuitBuilder b = testing::distributionBoard(breakers, 5);
  for (CompInstance& c : b.comps) {
    if (c.defId == "bulb") c.state = "on";
  }
  return b;
}

// The breakers' pass alone, again and again on one solve of the circuit.
void runBreakerPasses(benchmark::State& state, testing::CircuitBuilder b) {
  const Snapshot snapshot = b.snapshot();
  const SolveResult result = tracePower(snapshot);
  const BreakerOvercurrentBehavior behavior;
  const testing::FakeClock clock;
  TransientStore store;
  for (auto _ : state) {
    StateDelta delta;
    behavior.apply(snapshot, result, delta, clock, store, 0.1);
    benchmark::DoNotOptimize(delta.breakerCurrents.size());
  }
  state.counters["comps"] = static_cast<double>(b.comps.size());
  state.counters["wires"] = static_cast<double>(b.wires.size());
}

void BM_BreakerOvercurrentBoard(benchmark::State& state) {
  runBreakerPasses(state, litBoard(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_BreakerOvercurrentBoard)->Arg(6)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);

// Motor starters, each behind a 3-pole breaker whose poles are searched one by one.
void BM_BreakerOvercurrentMotorLadder(benchmark::State& state) {
  runBreakerPasses(state, testing::motorLadder(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_BreakerOvercurrentMotorLadder)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

// One whole tick: solve, the 24 behaviours and the attached breaker currents.
void BM_TickDistributionBoard(benchmark::State& state) {
  testing::CircuitBuilder b = litBoard(static_cast<int>(state.range(0)));
  const Snapshot snapshot = b.snapshot();
  TickOrchestrator orchestrator;
  const testing::FakeClock clock;
  TransientStore store;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orchestrator.tick(snapshot, clock, store, 0.1));
  }
  state.counters["solves/tick"] =
      static_cast<double>(orchestrator.solveCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TickDistributionBoard)->Arg(6)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
