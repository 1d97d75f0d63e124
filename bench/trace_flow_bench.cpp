// The wire-flow phases must stay linear in wires: a long feeder through terminal blocks
// puts every wire in one region that a search per wire would walk again and again.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/trace/trace_fixture.h"
#include "engine/trace/trace_phases.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;

// A supply feeding `n` terminals in a row, with a lamp at every tenth one.
CircuitBuilder buildFeeder(int n) {
  CircuitBuilder b;
  b.comps.reserve(static_cast<std::size_t>(n) * 2 + 1);
  b.add("pwr1ph", "S");
  std::string prev = "S:L";
  for (int i = 0; i < n; ++i) {
    const std::string t = "T" + std::to_string(i);
    b.add("trm_r", t);
    b.wire(prev, t + ":T");
    prev = t + ":T";
    if (i % 10 == 9) {
      const std::string l = "B" + std::to_string(i);
      b.add("bulb", l);
      b.wire(prev, l + ":L");
      b.wire(l + ":N", "S:N");
    }
  }
  return b;
}

void BM_FlowPhases(benchmark::State& state) {
  CircuitBuilder b = buildFeeder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    testing::TraceRun run(b, 9);
    trace::TraceState& s = run.s;
    for (const CompInstance& c : b.comps) {
      if (c.defId == "bulb") s.loadVoltages.set(c.id, 220);
    }
    state.ResumeTiming();
    trace::firstDirection(s);
    trace::liveBetweenEnergized(s);
    trace::flowingFlags(s);
    trace::voltmeterLeads(s);
    trace::directionAtLoads(s);
    trace::returnDirection(s);
    trace::loadPower(s);
    trace::meterReadings(s);
    trace::pushButtonLamps(s);
    benchmark::DoNotOptimize(s.compPower.size());
  }
  state.counters["wires"] = static_cast<double>(b.wires.size());
}
BENCHMARK(BM_FlowPhases)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
