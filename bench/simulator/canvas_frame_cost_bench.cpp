// What each frame of the running simulator page costs the main thread in a 1920 x 1080 window:
// the real page on the real clock, with the 200- and the 1,000-component board running and the
// live panel open. Offscreen the window system's part (the backing store, its flush) is left
// out; under Xvfb with the xcb platform (bench/frame_gaps.sh) it counts, as on screen. The main thread's processor time is read around the handling
// of every repaint of the window and every timer event (the frame ticker, a tick of the
// simulation, a step of refining a zoom), and, as the program's frames are timed on screen,
// from the end of one repaint to the end of the next: what a frame carries, every event between
// the two included ("frame_ms", the worst; a frame late by that much shows the last one longer).
// Reported per kind of frame, in ms:
// - running: the view left alone (median and worst pass over two seconds);
// - pan: the view dragged by 3 pixels a frame (median and worst of 120 frames);
// - zoom: as the program is timed on screen, the page laid out as in a 1920 x 1080 window beside
//   the shell's rail, at 100 % at the origin, 40 wheel steps 400 ms apart, five in, five out:
//   the repaint that shows a step first ("first_ms", its worst), the costliest event
//   ("worst_ms"), the costliest frame ("frame_ms") and the frames over 16 ms ("frames_over"), how
//   long a step took to be drawn sharp on the wall clock ("sharp_ms", the median), and the
//   longest wall time between two repaints from the step until a frame after it is sharp
//   ("gap_ms", the worst step): the flowing dashes stand still that long. Within two frames,
//   33 ms.
// Every one should stay within a frame of 60 Hz, 16 ms; a worse figure is labelled
// "OVER BUDGET".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "canvas/circuit_canvas.h"
#include "simulator_bench_page.h"
#include "workspace/canvas_stack.h"
#include "workspace/simulator_page_state.h"

namespace korvane {
namespace {

using bench::OpenPage;
using bench::runBoardOn;
using bench::runFor;
using bench::threadCpuSeconds;

constexpr QSize kFullHd(1920, 1080);
// The page as the program lays it out in a 1920 x 1080 window, beside the shell's 64-pixel rail.
constexpr QSize kProgramPage(1920 - 64, 1080);
constexpr double kFrameBudgetMs = 16;

// The main thread's processor time of every timer event (the frame ticker, the simulation's
// ticks, the steps of refining a zoom) and every repaint of the window while it is on: each one
// holds the thread on its own, so each must fit in a frame.
class PassTimes : public QObject {
 public:
  PassTimes() { qApp->installEventFilter(this); }
  ~PassTimes() override { qApp->removeEventFilter(this); }
  void start() {
    ms_.clear();
    repaints_.clear();
    shown_.clear();
    frames_.clear();
    wall_.start();
    lastFrameEnd_ = threadCpuSeconds();
    on_ = true;
  }
  // The repaints alone, of the last run.
  const std::vector<double>& repaints() const { return repaints_; }
  // When each repaint of the last run ended, in wall ms from its start.
  const std::vector<double>& shown() const { return shown_; }
  // What each frame carries, as the program's frames are measured on screen: the main thread's
  // processor time from the end of one repaint to the end of the next (every event between them,
  // timed or not), the first from the start of the run.
  const std::vector<double>& frames() const { return frames_; }
  std::vector<double> stop() {
    on_ = false;
    return ms_;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool timed = event->type() == QEvent::Timer || event->type() == QEvent::UpdateRequest;
    if (!on_ || inside_ || !timed) return false;
    // Delivered again from here, so that its whole handling lies between the two readings.
    inside_ = true;
    const double start = threadCpuSeconds();
    QCoreApplication::sendEvent(watched, event);
    ms_.push_back(1000 * (threadCpuSeconds() - start));
    if (event->type() == QEvent::UpdateRequest) {
      repaints_.push_back(ms_.back());
      shown_.push_back(wall_.nsecsElapsed() / 1e6);
      const double end = threadCpuSeconds();
      frames_.push_back(1000 * (end - lastFrameEnd_));
      lastFrameEnd_ = end;
    }
    inside_ = false;
    return true;
  }

 private:
  bool on_ = false;
  bool inside_ = false;
  std::vector<double> ms_, repaints_, shown_, frames_;
  QElapsedTimer wall_;
  double lastFrameEnd_ = 0;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double worst(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void report(benchmark::State& state, const std::vector<double>& passes,
            const std::vector<double>& frames, double budgetMs) {
  state.counters["median_ms"] = median(passes);
  state.counters["worst_ms"] = worst(passes);
  state.counters["frame_ms"] = worst(frames);
  state.counters["passes"] = double(passes.size());
  if (worst(passes) > budgetMs || worst(frames) > budgetMs) state.SetLabel("OVER BUDGET");
}

// The passes of the loop while `work` runs on the page with the board running.
template <typename Work>
void framePasses(benchmark::State& state, const Work& work) {
  OpenPage open(kFullHd);
  open.runBoard(static_cast<int>(state.range(0)), 1500);
  PassTimes times;
  std::vector<double> passes, frames;
  for (auto _ : state) {
    times.start();
    QElapsedTimer wall;
    wall.start();
    work(open);
    state.SetIterationTime(wall.nsecsElapsed() / 1e9);
    passes = times.stop();
    frames = times.frames();
  }
  report(state, passes, frames, kFrameBudgetMs);
}

void BM_RunningFrame(benchmark::State& state) {
  framePasses(state, [](OpenPage&) { runFor(2000); });
}

void BM_PanFrame(benchmark::State& state) {
  framePasses(state, [](OpenPage& open) {
    ViewportController& viewport = open.page->state().viewportController();
    for (int i = 0; i < 120; ++i) {
      // Back and forth, so the board stays in view; 3 widget pixels a frame.
      const double dx = (i / 30) % 2 == 0 ? -3 : 3;
      viewport.panBy(dx / 1.25, 0);
      runFor(16);
    }
  });
}

void BM_WheelZoomStep(benchmark::State& state) {
  // As the program is measured on screen: the view reset to 100 % at the origin, then 40 wheel
  // steps 400 ms apart, five in, five out.
  OpenPage open(kProgramPage);
  runBoardOn(open.page->state(), static_cast<int>(state.range(0)), 1500, 1.0);
  SimulatorPageState& page = open.page->state();
  CircuitCanvas* canvas = open.page->canvasStack()->canvas();
  PassTimes times;
  std::vector<double> firsts, all, frames, sharp, gaps;
  int framesOver = 0;
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    for (int step = 0; step < 40; ++step) {
      times.start();
      QElapsedTimer settle;
      settle.start();
      page.viewportController().zoomAboutStep(page.canvasCenter(),
                                              (step / 5) % 2 == 0 ? 0.1 : -0.1);
      // The step's first frame, then the frames until the new zoom is drawn sharp.
      runFor(1);
      while (canvas->refining() && settle.elapsed() < 3000) runFor(4);
      sharp.push_back(double(settle.elapsed()));
      runFor(std::max(50, 400 - static_cast<int>(settle.elapsed())));
      const std::vector<double> passes = times.stop();
      if (!times.repaints().empty()) firsts.push_back(times.repaints().front());
      // From the step (the start of the run) to the first repaint past the sharp frame.
      double gap = 0, last = 0;
      for (const double at : times.shown()) {
        gap = std::max(gap, at - last);
        last = at;
        if (at > sharp.back()) break;
      }
      gaps.push_back(gap);
      all.insert(all.end(), passes.begin(), passes.end());
      frames.insert(frames.end(), times.frames().begin(), times.frames().end());
      framesOver += static_cast<int>(std::count_if(times.frames().begin(), times.frames().end(),
                                                   [](double ms) { return ms > kFrameBudgetMs; }));
    }
    state.SetIterationTime(wall.nsecsElapsed() / 1e9);
  }
  state.counters["first_ms"] = worst(firsts);
  state.counters["worst_ms"] = worst(all);
  state.counters["median_ms"] = median(all);
  state.counters["frame_ms"] = worst(frames);
  state.counters["frames_over"] = framesOver;
  state.counters["sharp_ms"] = median(sharp);
  state.counters["gap_ms"] = worst(gaps);
  state.counters["median_gap_ms"] = median(gaps);
  if (worst(all) > kFrameBudgetMs || worst(frames) > kFrameBudgetMs ||
      worst(gaps) > 2 * kFrameBudgetMs + 1) {
    state.SetLabel("OVER BUDGET");
  }
}

#define KORVANE_FRAME_COST_BENCH(fn) \
  BENCHMARK(fn)->Arg(200)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)

KORVANE_FRAME_COST_BENCH(BM_RunningFrame);
KORVANE_FRAME_COST_BENCH(BM_PanFrame);
KORVANE_FRAME_COST_BENCH(BM_WheelZoomStep);

}  // namespace
}  // namespace korvane
