// Saving and loading a large project: 500 components and 800 wires.
#include <benchmark/benchmark.h>

#include "data/project_serializer.h"
#include "support/bench_circuits.h"

namespace korvane {
namespace {

// Both benchmarks use this circuit, so their times describe the same project. The decode check
// repeats 500 and 800, so change the numbers together.
testing::CircuitBuilder largeCircuit() { return testing::mixedProject(500, 800); }

void BM_EncodeProject(benchmark::State& state) {
  const testing::CircuitBuilder b = largeCircuit();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text =
        ProjectSerializer::encode(b.comps, b.wires, "Plant", "p-1", std::chrono::microseconds{0});
    // Overwritten on each pass, so the counter reports the size of one document, not a sum over
    // passes.
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeProject)->Unit(benchmark::kMillisecond);

void BM_DecodeProject(benchmark::State& state) {
  const testing::CircuitBuilder b = largeCircuit();
  // Encoded once ahead of the loop, which keeps encoding out of the decode time.
  const std::string text =
      ProjectSerializer::encode(b.comps, b.wires, "Plant", "p-1", std::chrono::microseconds{0});
  for (auto _ : state) {
    ProjectData d = ProjectSerializer::decode(text);
    // A decoder that dropped items would look faster, so wrong counts turn the run into an error.
    if (d.comps.size() != 500 || d.wires.size() != 800) state.SkipWithError("lost data");
    benchmark::DoNotOptimize(d);
  }
  // Total over all passes: 10 passes over a 200,000-byte text give 2,000,000, from which the
  // library derives bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeProject)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
