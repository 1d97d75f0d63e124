// The nodal solve runs on every power trace, up to twice per 100 ms tick. Large boards are
// measured beside KLU factoring the same matrix, to keep our solve within reach of it.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/mna_solver.h"
#include "support/mna_fixtures.h"

#ifdef KORVANE_HAVE_KLU
#include <klu.h>
#endif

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
BENCHMARK(BM_SolveMnaLadder)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond);

void BM_SolveMnaCombiningSources(benchmark::State& state) {
  runSolve(state, testing::seriesSources(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SolveMnaCombiningSources)->Arg(50)->Unit(benchmark::kMicrosecond);

// A three-phase board: two free nets a lamp plus the three phases (120 lamps: 243 nets,
// 500: 1,003, 1,000: 2,003), all in one group.
void BM_SolveMnaLampBoard(benchmark::State& state) {
  runSolve(state, testing::lampBoard(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SolveMnaLampBoard)->Arg(120)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

#ifdef KORVANE_HAVE_KLU
// KLU on the same matrix: analysis, factorization and solve each time ("full"), or the
// numeric refactorization and solve on a kept analysis ("refactor").
void runKlu(benchmark::State& state, const testing::MnaNetwork& network, bool keepAnalysis) {
  testing::CscSystem m = testing::nodalSystem(network);
  klu_common common;
  klu_defaults(&common);
  klu_symbolic* symbolic = klu_analyze(m.n, m.colStart.data(), m.rows.data(), &common);
  klu_numeric* numeric =
      klu_factor(m.colStart.data(), m.rows.data(), m.values.data(), symbolic, &common);
  std::vector<double> x;
  for (auto _ : state) {
    x = m.rhs;
    if (keepAnalysis) {
      klu_refactor(m.colStart.data(), m.rows.data(), m.values.data(), symbolic, numeric, &common);
    } else {
      klu_free_numeric(&numeric, &common);
      klu_free_symbolic(&symbolic, &common);
      symbolic = klu_analyze(m.n, m.colStart.data(), m.rows.data(), &common);
      numeric = klu_factor(m.colStart.data(), m.rows.data(), m.values.data(), symbolic, &common);
    }
    klu_solve(symbolic, numeric, m.n, 1, x.data(), &common);
    benchmark::DoNotOptimize(x.data());
  }
  klu_free_numeric(&numeric, &common);
  klu_free_symbolic(&symbolic, &common);
  state.counters["nets"] = m.n;
}

void BM_KluFullLadder(benchmark::State& state) {
  runKlu(state, testing::resistorLadder(static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_KluFullLadder)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
void BM_KluRefactorLadder(benchmark::State& state) {
  runKlu(state, testing::resistorLadder(static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_KluRefactorLadder)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
void BM_KluFullLampBoard(benchmark::State& state) {
  runKlu(state, testing::lampBoard(static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_KluFullLampBoard)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
void BM_KluRefactorLampBoard(benchmark::State& state) {
  runKlu(state, testing::lampBoard(static_cast<int>(state.range(0))), true);
}
BENCHMARK(BM_KluRefactorLampBoard)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace korvane
