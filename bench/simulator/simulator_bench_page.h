// The simulator page as the page benchmarks open it: the real page in a window (offscreen) on
// the real clock and timers, with a board of the benchmark builders running on it.
#pragma once

#include <sys/resource.h>

#include <QEventLoop>
#include <QFile>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "interaction/viewport_controller.h"
#include "state/sim_controller.h"
#include "support/bench_circuits.h"
#include "workspace/simulator_canvas_body.h"

namespace korvane::bench {

inline double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The processor time of the calling (main) thread.
inline double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double residentMegabytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
  }
  return 0;
}

// Lets the real event loop run for `ms` of wall time.
inline void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The boards of the measurements: 200 components and 306 wires, or 1,000 and 1,506.
inline testing::CircuitBuilder boardOf(int components) {
  return components >= 1000 ? testing::fuseLampBoard(245, 4, 15) : testing::fuseLampBoard();
}

// Puts the board on the page and runs it with every latch held, at `zoom` when one is given.
inline void runBoardOn(SimulatorPageState& state, int components, int settleMs,
                       std::optional<double> zoom) {
  SimController& sim = state.controller();
  testing::CircuitBuilder board = boardOf(components);
  sim.circuit().replaceCircuit(std::move(board.comps), std::move(board.wires));
  if (zoom) state.viewportController().zoomTo({0, 0}, *zoom);
  sim.run();
  runFor(300);
  // Each start/stop circuit latches on a press of its start button.
  for (int i = 0; i < 4; ++i) sim.momentaryPress("SB1_" + std::to_string(i));
  runFor(300);
  for (int i = 0; i < 4; ++i) sim.momentaryRelease("SB1_" + std::to_string(i));
  runFor(settleMs);
}

// The page in a window of `size`, as a user has it after opening a new circuit.
struct OpenPage {
  explicit OpenPage(QSize size) {
    window = std::make_unique<QWidget>();
    window->resize(size);
    page = new SimulatorCanvasBody(std::nullopt, nullptr, {}, window.get());
    page->setGeometry(window->rect());
    window->show();
  }
  SimController& sim() { return page->state().controller(); }

  // The board running with every latch held, at the zoom that shows the 200-component board
  // whole.
  void runBoard(int components, int settleMs) {
    runBoardOn(page->state(), components, settleMs, 0.45);
  }

  std::unique_ptr<QWidget> window;
  SimulatorCanvasBody* page = nullptr;
};

}  // namespace korvane::bench
