// Saving and loading a large project: 500 components and 800 wires.
#include <benchmark/benchmark.h>

#include "data/catalog/catalog.h"
#include "data/project_serializer.h"
#include "support/circuit_builder.h"

namespace korvane {
namespace {

testing::CircuitBuilder largeCircuit() {
  testing::CircuitBuilder b;
  auto type = kCatalog.begin();
  for (int i = 1; i <= 500; ++i) {
    // Types with terminals, taken in catalogue order.
    do {
      if (++type == kCatalog.end()) type = kCatalog.begin();
    } while (type->terminals->empty());
    CompInstance& c = b.add(type->id, std::to_string(i), (i % 25) * 120.0, (i / 25) * 110.5);
    c.props["_measI"] = 1.25;  // a run-time entry that encoding drops
  }
  for (int i = 0; i < 800; ++i) {
    const CompInstance& from = b.comps[static_cast<std::size_t>(i) % 500];
    const CompInstance& to = b.comps[static_cast<std::size_t>(i * 7 + 3) % 500];
    const std::string fromKey = from.id + ":" + from.terms()[i % from.terms().size()].id;
    const std::string toKey = to.id + ":" + to.terms()[(i / 3) % to.terms().size()].id;
    b.wire(fromKey, toKey);
  }
  return b;
}

void BM_EncodeProject(benchmark::State& state) {
  const testing::CircuitBuilder b = largeCircuit();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text =
        ProjectSerializer::encode(b.comps, b.wires, "Plant", "p-1", std::chrono::microseconds{0});
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeProject)->Unit(benchmark::kMillisecond);

void BM_DecodeProject(benchmark::State& state) {
  const testing::CircuitBuilder b = largeCircuit();
  const std::string text =
      ProjectSerializer::encode(b.comps, b.wires, "Plant", "p-1", std::chrono::microseconds{0});
  for (auto _ : state) {
    ProjectData d = ProjectSerializer::decode(text);
    if (d.comps.size() != 500 || d.wires.size() != 800) state.SkipWithError("lost data");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeProject)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
