// The frames of a running circuit with wires to components far off (1e6, 1e12 and 4e22 units
// each way), the farthest selected, at screen scales 1, 1.25 and 2: every kind of frame the
// canvas makes (laid from the still pictures, kept, after a pan, a wheel step's first and
// sharpened frames, with nothing kept, a wire being drawn from the farthest) within 16 ms, each
// timed as it comes frame after frame.
#include <benchmark/benchmark.h>

#include <iterator>

#include "support/canvas/far_off_view.h"
#include "support/ui/gui_app.h"

namespace korvane {
namespace {

void BM_FarOffFrame(benchmark::State& state) {
  testing::ensureGuiApp("canvas_far_off_bench");
  const auto kind = testing::kFarOffFrames[state.range(0)];
  const double scale = state.range(1) / 100.0;
  testing::FarOffView view(scale, {1280, 720});
  CircuitPaintCache cache;
  view.prepare(kind, cache);
  view.frame(kind, cache);  // the first of its kind makes what the next ones keep
  for (auto _ : state) view.frame(kind, cache);
}
BENCHMARK(BM_FarOffFrame)
    ->ArgsProduct(
        {benchmark::CreateDenseRange(0, static_cast<int>(std::size(testing::kFarOffFrames)) - 1, 1),
         {100, 125, 200}})
    ->ArgNames({"frame", "scale%"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
