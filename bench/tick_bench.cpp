// One full simulation step must stay under 5 ms on one core on the largest bench circuits,
// so the 100 ms timer keeps its pace with room for drawing. Every measured tick performs
// both solves and all 24 behaviours: a last, empty behaviour marks a change on each pass.
// A settled circuit's solves are answered from the trace cache's kept result; the
// "Changing" ticks also write a counter into a property on each pass, so that every solve
// of theirs is a real one, as while a circuit's values move.
#include <benchmark/benchmark.h>

#include "engine/tick_orchestrator.h"
#include "engine/trace_power.h"
#include "support/bench_circuits.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;

// Changes a property nothing reads, so that no two solves see the same circuit.
void touch(const Snapshot& snapshot) {
  if (snapshot.comps.empty()) return;
  Json& props = snapshot.comps.back().props;
  const auto it = props.find("_bench");
  props["_bench"] = it == props.end() ? 1 : it->get<long long>() + 1;
}

class ForceSecondSolve final : public Behavior {
 public:
  explicit ForceSecondSolve(bool change) : change_(change) {}
  std::string_view name() const override { return "ForceSecondSolve"; }
  void apply(const Snapshot& snapshot, const SolveResult&, StateDelta& delta, const Clock&,
             TransientStore&, double) const override {
    if (!snapshot.comps.empty()) delta.markChanged(snapshot.comps.front().id);
    if (change_) touch(snapshot);
  }

 private:
  bool change_;
};

void runTicks(benchmark::State& state, CircuitBuilder circuit, bool changing = false) {
  static const ForceSecondSolve kForce(false);
  static const ForceSecondSolve kForceAndChange(true);
  BehaviorList behaviors = behaviorList();
  behaviors.push_back(changing ? &kForceAndChange : &kForce);
  TickOrchestrator orchestrator(cachedTracePower(), behaviors);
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

// Whole circuits of about 250 to 4,000 components, each size twice the last: a board of
// breakers with seven lamps each (nine components a breaker) and the motor ladder (six a
// rung). A 1,000-component tick must stay within 2 ms, and a doubling within x2.2.
constexpr int kScaleComponents[] = {250, 500, 1000, 2000, 4000};

CircuitBuilder scaledBoard(int components) {
  return testing::distributionBoard((components - 1 + 4) / 9, 7);
}
CircuitBuilder scaledLadder(int components) { return testing::motorLadder((components + 2) / 6); }

void scaleSizes(benchmark::internal::Benchmark* b) {
  for (int n : kScaleComponents) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}

// A circuit as five ticks left it: coils pulled in, loads started.
struct Settled {
  explicit Settled(CircuitBuilder c) : circuit(std::move(c)) {
    TickOrchestrator orchestrator;
    for (int i = 0; i < 5; ++i) orchestrator.tick(snapshot, clock, store, 0.1);
  }
  CircuitBuilder circuit;
  Snapshot snapshot = circuit.snapshot();
  testing::FakeClock clock;
  TransientStore store;
};

// kTrace numbers the circuit afresh, as after an edit; kReusedTrace keeps the numbering, as
// the tick's solves do, on a circuit changed before each solve (so no kept result answers).
// kChangingTick is the full tick of a circuit that changes on every pass.
enum class Part { kTick, kChangingTick, kTrace, kReusedTrace, kBehaviors };

// One behaviour pass as a tick runs it: with the orchestrator's list and an index of the
// circuit kept between passes. Out of line, so a profiler can single the pass out.
[[gnu::noinline]] StateDelta behaviorPass(Settled& s, const SolveResult& result,
                                          CircuitIndexCache& indexCache) {
  return applyBehaviors(behaviorList(), s.snapshot, result, s.clock, s.store, 0.1, &indexCache);
}

// One part of the tick on a circuit of state.range(0) components. kBehaviors keeps the
// circuit's index between passes, as the tick does: the index is built once, before timing.
template <CircuitBuilder (*Make)(int), Part What>
void BM_Scale(benchmark::State& state) {
  CircuitBuilder circuit = Make(static_cast<int>(state.range(0)));
  if constexpr (What == Part::kTick || What == Part::kChangingTick) {
    runTicks(state, std::move(circuit), What == Part::kChangingTick);
  } else {
    Settled s(std::move(circuit));
    const SolveResult result = tracePower(s.snapshot);
    TraceCache cache;
    CircuitIndexCache indexCache;
    // Builds the index (outside behaviorPass, so its profile holds the timed passes only).
    if constexpr (What == Part::kBehaviors) {
      applyBehaviors(behaviorList(), s.snapshot, result, s.clock, s.store, 0.1, &indexCache);
    }
    for (auto _ : state) {
      if constexpr (What == Part::kTrace) {
        benchmark::DoNotOptimize(tracePower(s.snapshot));
      } else if constexpr (What == Part::kReusedTrace) {
        touch(s.snapshot);
        benchmark::DoNotOptimize(tracePower(s.snapshot, cache));
      } else {
        StateDelta delta = behaviorPass(s, result, indexCache);
        benchmark::DoNotOptimize(delta);
      }
    }
    state.counters["comps"] = static_cast<double>(s.circuit.comps.size());
  }
}
BENCHMARK(BM_Scale<scaledBoard, Part::kTick>)->Name("BM_ScaleTickBoard")->Apply(scaleSizes);
BENCHMARK(BM_Scale<scaledLadder, Part::kTick>)->Name("BM_ScaleTickLadder")->Apply(scaleSizes);
BENCHMARK(BM_Scale<scaledBoard, Part::kChangingTick>)
    ->Name("BM_ScaleChangingTickBoard")
    ->Apply(scaleSizes);
BENCHMARK(BM_Scale<scaledLadder, Part::kChangingTick>)
    ->Name("BM_ScaleChangingTickLadder")
    ->Apply(scaleSizes);
BENCHMARK(BM_Scale<scaledBoard, Part::kTrace>)->Name("BM_ScaleTraceBoard")->Apply(scaleSizes);
BENCHMARK(BM_Scale<scaledLadder, Part::kTrace>)->Name("BM_ScaleTraceLadder")->Apply(scaleSizes);
BENCHMARK(BM_Scale<scaledBoard, Part::kReusedTrace>)
    ->Name("BM_ScaleReusedTraceBoard")
    ->Apply(scaleSizes);
BENCHMARK(BM_Scale<scaledLadder, Part::kReusedTrace>)
    ->Name("BM_ScaleReusedTraceLadder")
    ->Apply(scaleSizes);
BENCHMARK(BM_Scale<scaledBoard, Part::kBehaviors>)
    ->Name("BM_ScaleBehaviorsBoard")
    ->Apply(scaleSizes);
BENCHMARK(BM_Scale<scaledLadder, Part::kBehaviors>)
    ->Name("BM_ScaleBehaviorsLadder")
    ->Apply(scaleSizes);

}  // namespace
}  // namespace korvane
