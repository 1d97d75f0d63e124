// What the simulator page costs the processor as a user sees it: the real page in a window
// (offscreen), on the real clock and timers, left alone for a few seconds of wall time while the
// process's CPU time is read. Running, live panel open: a board of 200 components and 306 wires
// with the canvas flowing, at most 10 % of one core in a 1280 x 800 window and 15 % in a
// 1920 x 1080 one, 250 MB resident; the 1,000-component board is measured beside it. Stopped,
// with and without a selection: at most 1 %. Each benchmark reports its share of one core
// ("cpu_pct") and the resident memory ("rss_mb") as counters; a figure over its bound is
// labelled "OVER BUDGET".
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QPixmap>
#include <algorithm>
#include <string>

#include "data/catalog/catalog.h"
#include "simulator_bench_page.h"

namespace korvane {
namespace {

using bench::OpenPage;
using bench::processCpuSeconds;
using bench::residentMegabytes;
using bench::runFor;

constexpr int kMeasureMs = 4000;
constexpr int kSettleMs = 1500;

enum class Setup { running, stopped, stoppedSelected };

void prepare(OpenPage& open, Setup setup, int components) {
  SimController& sim = open.sim();
  if (setup == Setup::running) {
    open.runBoard(components, kSettleMs);
    return;
  }
  if (setup == Setup::stoppedSelected) {
    sim.circuit().addComponent(createComponent("bulb", 80, 60));
    sim.circuit().select(sim.circuit().components().back().id);
    sim.simUpdate();
  }
  runFor(kSettleMs);
}

void measure(benchmark::State& state, const char* name, Setup setup, QSize window, int components,
             double maxCpuPct, double maxRssMb) {
  OpenPage open(window);
  prepare(open, setup, components);
  double cpuPct = 0;
  for (auto _ : state) {
    QElapsedTimer wall;
    const double cpu0 = processCpuSeconds();
    wall.start();
    runFor(kMeasureMs);
    const double seconds = wall.nsecsElapsed() / 1e9;
    cpuPct = 100 * (processCpuSeconds() - cpu0) / seconds;
    state.SetIterationTime(seconds);
  }
  const double rss = residentMegabytes();
  state.counters["cpu_pct"] = cpuPct;
  state.counters["rss_mb"] = rss;
  state.counters["components"] = double(open.sim().circuit().components().size());
  state.counters["wires"] = double(open.sim().circuit().wires().size());
  if (cpuPct > maxCpuPct || rss > maxRssMb) state.SetLabel("OVER BUDGET");
  // With KORVANE_BENCH_SHOTS set, the page as it stood is kept there for a look.
  if (const QString dir = qEnvironmentVariable("KORVANE_BENCH_SHOTS"); !dir.isEmpty()) {
    open.window->grab().save(dir + "/" + name + ".png");
  }
}

constexpr QSize kSmall(1280, 800);
constexpr QSize kFullHd(1920, 1080);

void BM_SimulatorRunning200Components(benchmark::State& state) {
  measure(state, "running", Setup::running, kSmall, 200, 10, 250);
}
void BM_SimulatorRunning200ComponentsFullHd(benchmark::State& state) {
  measure(state, "running_full_hd", Setup::running, kFullHd, 200, 15, 250);
}
// No bound of its own: the figure is kept beside the others.
void BM_SimulatorRunning1000ComponentsFullHd(benchmark::State& state) {
  measure(state, "running_1000_full_hd", Setup::running, kFullHd, 1000, 100, 250);
}
void BM_SimulatorStoppedEmpty(benchmark::State& state) {
  measure(state, "stopped", Setup::stopped, kSmall, 0, 1, 250);
}
void BM_SimulatorStoppedWithSelection(benchmark::State& state) {
  measure(state, "stopped_selected", Setup::stoppedSelected, kSmall, 0, 1, 250);
}

#define KORVANE_CPU_BENCH(fn) \
  BENCHMARK(fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)

KORVANE_CPU_BENCH(BM_SimulatorRunning200Components);
KORVANE_CPU_BENCH(BM_SimulatorRunning200ComponentsFullHd);
KORVANE_CPU_BENCH(BM_SimulatorRunning1000ComponentsFullHd);
KORVANE_CPU_BENCH(BM_SimulatorStoppedEmpty);
KORVANE_CPU_BENCH(BM_SimulatorStoppedWithSelection);

}  // namespace
}  // namespace korvane
