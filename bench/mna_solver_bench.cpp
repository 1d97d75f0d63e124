// The nodal solve runs on every power trace, up to twice per 100 ms tick.
#include <benchmark/benchmark.h>

#include "engine/mna_solver.h"
#include "support/mna_fixtures.h"

namespace korvane {
namespace {

void runSolve(benchmark::State& state, const testing::MnaNetwork& network) {
  for (auto _ : state) {
    OrderedMap<double> currents;
    OrderedMap<double> voltages;
    benchmark::DoNotOptimize(solveMna(network.loads, currents, voltages, network.sources));
  }
}

void BM_SolveMnaLadder(benchmark::State& state) {
  runSolve(state, testing::resistorLadder(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SolveMnaLadder)->Arg(10)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_SolveMnaCombiningSources(benchmark::State& state) {
  runSolve(state, testing::seriesSources(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SolveMnaCombiningSources)->Arg(50)->Unit(benchmark::kMicrosecond);

// A three-phase board with 120 lamps: 243 free nets in one group.
void BM_SolveMnaLampBoard(benchmark::State& state) {
  runSolve(state, testing::lampBoard(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SolveMnaLampBoard)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
