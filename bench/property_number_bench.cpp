// Property reads sit on every hot path of the solve and the behaviours.
#include <benchmark/benchmark.h>

#include "data/catalog/catalog.h"
#include "engine/mna_solver.h"

namespace korvane {
namespace {

void BM_PfOrText(benchmark::State& state) {
  const Json v = "380V";
  for (auto _ : state) benchmark::DoNotOptimize(pfOr(v, 220));
}
BENCHMARK(BM_PfOrText);

void BM_CreateComponent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(createComponent("mot3ph", 0, 0));
}
BENCHMARK(BM_CreateComponent);

}  // namespace
}  // namespace korvane
