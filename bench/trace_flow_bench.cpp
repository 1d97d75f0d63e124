// The solve must stay linear in wires: a long feeder through terminal blocks puts every
// wire in one region that a flow search per wire would walk again and again.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/trace_power.h"
#include "support/circuit_builder.h"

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

void BM_TraceLongFeeder(benchmark::State& state) {
  CircuitBuilder b = buildFeeder(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(tracePower(b.snapshot()));
  state.counters["wires"] = static_cast<double>(b.wires.size());
}
BENCHMARK(BM_TraceLongFeeder)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
