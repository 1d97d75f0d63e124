// What the simulator page costs the processor as a user sees it: the real page in a window
// (offscreen), on the real clock and timers, left alone for a few seconds of wall time while the
// process's CPU time is read. Running: a board of 200 components and 306 wires with the canvas
// flowing and the live panel open, at most 15 % of one core and 250 MB resident. Stopped, with
// and without a selection: at most 1 %. Each benchmark reports its share of one core ("cpu_pct")
// and the resident memory ("rss_mb") as counters; a figure over its bound is labelled
// "OVER BUDGET".
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "data/catalog/catalog.h"
#include "interaction/viewport_controller.h"
#include "state/sim_state.h"
#include "support/bench_circuits.h"
#include "workspace/simulator_canvas_body.h"

namespace korvane {
namespace {

constexpr int kMeasureMs = 4000;
constexpr int kSettleMs = 1500;

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMegabytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
  }
  return 0;
}

// Lets the real event loop run for `ms` of wall time.
void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

enum class Setup { running, stopped, stoppedSelected };

// The page in a 1280 x 800 window, as a user has it after opening a new circuit.
struct OpenPage {
  OpenPage() {
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    page = new SimulatorCanvasBody(std::nullopt, nullptr, {}, window.get());
    page->setGeometry(window->rect());
    window->show();
  }
  SimController& sim() { return page->state().controller(); }

  std::unique_ptr<QWidget> window;
  SimulatorCanvasBody* page = nullptr;
};

void prepare(OpenPage& open, Setup setup) {
  testing::CircuitBuilder board = testing::fuseLampBoard();
  SimController& sim = open.sim();
  if (setup == Setup::running) {
    sim.circuit().replaceCircuit(std::move(board.comps), std::move(board.wires));
    // The whole board in view.
    open.page->state().viewportController().zoomTo({0, 0}, 0.45);
    sim.run();
    runFor(300);
    // Each start/stop circuit latches on a press of its start button.
    for (int i = 0; i < 4; ++i) sim.momentaryPress("SB1_" + std::to_string(i));
    runFor(300);
    for (int i = 0; i < 4; ++i) sim.momentaryRelease("SB1_" + std::to_string(i));
  } else if (setup == Setup::stoppedSelected) {
    sim.circuit().addComponent(createComponent("bulb", 80, 60));
    sim.circuit().select(sim.circuit().components().back().id);
    sim.simUpdate();
  }
  runFor(kSettleMs);
}

void measure(benchmark::State& state, const char* name, Setup setup, double maxCpuPct,
             double maxRssMb) {
  OpenPage open;
  prepare(open, setup);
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

void BM_SimulatorRunning200Components(benchmark::State& state) {
  measure(state, "running", Setup::running, 15, 250);
}
void BM_SimulatorStoppedEmpty(benchmark::State& state) {
  measure(state, "stopped", Setup::stopped, 1, 250);
}
void BM_SimulatorStoppedWithSelection(benchmark::State& state) {
  measure(state, "stopped_selected", Setup::stoppedSelected, 1, 250);
}

BENCHMARK(BM_SimulatorRunning200Components)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_SimulatorStoppedEmpty)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SimulatorStoppedWithSelection)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace korvane
