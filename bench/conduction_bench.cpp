// The power trace asks for the pairs of every component and tests each one, every solve.
#include <benchmark/benchmark.h>

#include <vector>

#include "data/catalog/catalog.h"
#include "engine/conduction.h"

namespace korvane {
namespace {

std::vector<CompInstance> oneOfEachType() {
  std::vector<CompInstance> comps;
  for (const CompDef& def : kCatalog) comps.push_back(createComponent(def.id, 0, 0));
  return comps;
}

// All 127 catalogue types once per iteration.
void BM_PairsAndConduction(benchmark::State& state) {
  const std::vector<CompInstance> comps = oneOfEachType();
  for (auto _ : state) {
    int conducting = 0;
    for (const CompInstance& c : comps) {
      for (const TermPair& p : getInternalPairs(c))
        conducting += isConductive(c, p.first, p.second);
    }
    benchmark::DoNotOptimize(conducting);
  }
}
BENCHMARK(BM_PairsAndConduction);

}  // namespace
}  // namespace korvane
