// The whole power trace must stay well under 2 ms on circuits of a few hundred
// components and wires; this plant grows with the number of feeders.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/trace/trace_fixture.h"
#include "engine/trace_power.h"
#include "support/bench_circuits.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;

// Per feeder: a motor behind a breaker, contactor and overload relay (four components,
// fifteen wires), a lighting circuit (three components, four wires) and every fourth
// feeder a proximity sensor read by a PLC input. A drive, a control transformer and a
// DC chopper hang off the same supplies.
CircuitBuilder buildPlant(int feeders) {
  CircuitBuilder b;
  b.comps.reserve(static_cast<std::size_t>(feeders) * 9 + 16);
  b.add("pwr3ph", "S");
  b.add("pwr1ph", "P");
  b.add("psu", "U");
  for (int i = 0; i < feeders; ++i) {
    const std::string n = std::to_string(i);
    const std::string q = "Q" + n, k = "K" + n, f = "F" + n, m = "M" + n;
    b.add("mcb3p", q).state = "on";
    b.add("cont_std", k).energized = (i % 2 == 0);
    b.add("olr", f);
    b.add("mot3ph", m);
    for (const char* l : {"1", "2", "3"}) {
      const std::string line = std::string("L") + l;
      b.wire("S:" + line, q + ":" + line);
      b.wire(q + ":T" + l, k + ":" + line);
    }
    b.wire(k + ":T1", f + ":1");
    b.wire(k + ":T2", f + ":3");
    b.wire(k + ":T3", f + ":5");
    b.wire(f + ":2", m + ":U");
    b.wire(f + ":4", m + ":V");
    b.wire(f + ":6", m + ":W");
    b.wire("P:L", f + ":95");
    b.wire(f + ":96", k + ":A1");
    b.wire(k + ":A2", "P:N");

    const std::string c = "C" + n, w = "W" + n, l = "B" + n;
    b.add("mcb1p", c).state = "on";
    b.add("sw1w_1g", w).state = (i % 3 == 0) ? "off" : "on";
    b.add("bulb", l);
    b.wire("P:L", c + ":T");
    b.wire(c + ":B", w + ":L");
    b.wire(w + ":SW", l + ":L");
    b.wire(l + ":N", "P:N");

    if (i % 4 == 0) {
      const std::string x = "X" + n, plc = "PLC" + n;
      b.add(i % 8 == 0 ? "prox_npn" : "prox_pnp", x).state = (i % 8 == 4) ? "on" : "off";
      b.add("plc_screen", plc);
      b.wire("U:+24V", x + ":+");
      b.wire("U:0V", x + ":-");
      b.wire(x + ":OUT", plc + ":IN");
    }
  }
  b.add("vfd", "D").state = "on";
  b.add("mot3ph", "DM");
  b.add("tx_stepdown", "T").props["secondary"] = 24;
  b.add("dc_chopper", "H");
  for (const char* l : {"L1", "L2", "L3"}) b.wire(std::string("S:") + l, std::string("D:") + l);
  b.wire("D:U", "DM:U");
  b.wire("D:V", "DM:V");
  b.wire("D:W", "DM:W");
  b.wire("S:L1", "T:H1");
  b.wire("S:N", "T:H2");
  b.wire("U:+24V", "H:Vin+");
  b.wire("U:0V", "H:Vin-");
  return b;
}

void BM_TracePower(benchmark::State& state) {
  CircuitBuilder b = buildPlant(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(tracePower(b.snapshot()));
  state.counters["comps"] = static_cast<double>(b.comps.size());
  state.counters["wires"] = static_cast<double>(b.wires.size());
}
BENCHMARK(BM_TracePower)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

// Phases 1 to 9 alone: set-up, seeding, the two searches and the converters.
void BM_TraceSearches(benchmark::State& state) {
  CircuitBuilder b = buildPlant(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    testing::TraceRun run(b, 9);
    benchmark::DoNotOptimize(run.s.nodeV.size());
  }
  state.counters["comps"] = static_cast<double>(b.comps.size());
  state.counters["wires"] = static_cast<double>(b.wires.size());
}
BENCHMARK(BM_TraceSearches)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

// The circuits of tests/support/bench_circuits: daisy-chained lamps (about 4^(k/2) simple
// paths between the rails), lamps wired straight to the supply, a motor-starter ladder
// and a distribution board of 24 breakers with 5 lamps each.
void runTrace(benchmark::State& state, CircuitBuilder b) {
  const Snapshot snapshot = b.snapshot();
  for (auto _ : state) benchmark::DoNotOptimize(tracePower(snapshot));
  state.counters["comps"] = static_cast<double>(b.comps.size());
  state.counters["wires"] = static_cast<double>(b.wires.size());
}

void BM_TraceDaisyChainLamps(benchmark::State& state) {
  runTrace(state, testing::daisyChainLamps(static_cast<int>(state.range(0))));
}
void lampCounts(benchmark::internal::Benchmark* b) {
  for (int k : {5, 10, 20, 30, 60}) b->Arg(k);
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_TraceDaisyChainLamps)->Apply(lampCounts);

void BM_TraceStraightLamps(benchmark::State& state) {
  runTrace(state, testing::straightLamps(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TraceStraightLamps)->Apply(lampCounts);

void BM_TraceMotorLadder(benchmark::State& state) {
  runTrace(state, testing::motorLadder(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TraceMotorLadder)->Arg(5)->Arg(10)->Arg(20)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_TraceDistributionBoard(benchmark::State& state) {
  runTrace(state, testing::distributionBoard(static_cast<int>(state.range(0)), 5));
}
BENCHMARK(BM_TraceDistributionBoard)->Arg(6)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
