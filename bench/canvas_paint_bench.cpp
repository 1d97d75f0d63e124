// One frame of the canvas: the circuit painter over a whole scene, through the real renderer
// dispatch, into a 1920 x 1080 image. The frame budget is 16 ms (60 Hz) for 200 components and
// 300 running wires at zoom 1, also while the view pans by whole device pixels; 33 ms while it
// pans by fractions of one; 1,000 components and 1,500 wires at zoom 0.5 aim at 33 ms.
// The boards of the simulator page (the fuse and lamp boards of 200 and 1,000 components,
// running with every latch held, over the page's dot grid, at the page's scale): a running
// frame, a pan frame, and a wheel step's first frame and costliest frame, all within 16 ms.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "canvas/circuit_painter.h"
#include "canvas/dash_raster.h"
#include "canvas/wire_painter.h"
#include "data/catalog/catalog.h"
#include "state/sim_controller.h"
#include "support/bench_circuits.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"
#include "support/ui/gui_app.h"

namespace korvane {
namespace {

// Fonts and the raster engine need an application object; the benchmarks make one once.
void ensureApp() { testing::ensureGuiApp("canvas_paint_bench"); }

// `count` components taken round robin over the catalogue, laid out in a grid that fills the
// view, and `wires` wires between terminals of near neighbours (up to three cells apart in the
// row, or in the next row), all live and carrying current, as circuits are drawn.
Scene busyScene(int count, int wires, double cellW, double cellH, int columns, bool running) {
  Scene scene;
  auto def = kCatalog.begin();
  for (int i = 0; i < count; ++i, ++def) {
    if (def == kCatalog.end()) def = kCatalog.begin();
    CompInstance c = createComponent(def->id, (i % columns) * cellW, (i / columns) * cellH);
    c.id = "c" + std::to_string(i);
    c.name = "X" + std::to_string(i);
    c.state = "on";
    scene.components.push_back(std::move(c));
  }
  SolveResultFields fields;
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int w = 0; w < wires;) {
    const int ia = static_cast<int>(next() % scene.components.size());
    const int hops[] = {1, 2, 3, columns - 1, columns, columns + 1};
    const int ib = (ia + hops[next() % 6]) % count;
    const auto& a = scene.components[static_cast<std::size_t>(ia)];
    const auto& b = scene.components[static_cast<std::size_t>(ib)];
    if (a.terms().empty() || b.terms().empty()) continue;
    WireData wire;
    wire.id = "w" + std::to_string(w);
    wire.from = {a.id, a.terms()[next() % a.terms().size()].id};
    wire.to = {b.id, b.terms()[next() % b.terms().size()].id};
    static const char* colors[] = {"red", "blue", "brown", "black", "default", "green"};
    wire.color = colors[w % 6];
    fields.wireEnergy.set(
        wire.id, WireEnergy{.live = true, .v = 230, .flowing = true, .fromIsHigh = w % 3 != 0});
    scene.wires.push_back(std::move(wire));
    ++w;
  }
  scene.running = running;
  if (running) scene.result = SolveResult(std::move(fields));
  scene.selectedWireId = "w7";
  scene.selectedId = "c3";
  return scene;
}

// The two ends of every wire of the scene, in world units.
std::vector<std::pair<QPointF, QPointF>> wireEnds(const Scene& scene) {
  std::vector<std::pair<QPointF, QPointF>> ends;
  for (const WireData& w : scene.wires) {
    auto at = [&](const WireEnd& end) {
      for (const CompInstance& c : scene.components) {
        if (c.id == end.id) return c.terminalPosition(*c.terminal(end.tid));
      }
      return Point{};
    };
    const Point a = at(w.from), b = at(w.to);
    ends.emplace_back(QPointF(a.x, a.y), QPointF(b.x, b.y));
  }
  return ends;
}

// The mean straight distance between the ends of the scene's wires, in world units.
double meanWireSpan(const Scene& scene) {
  double sum = 0;
  const auto ends = wireEnds(scene);
  for (const auto& [a, b] : ends) sum += std::hypot(a.x() - b.x(), a.y() - b.y());
  return ends.empty() ? 0 : sum / static_cast<double>(ends.size());
}

void paintFrames(benchmark::State& state, const Scene& scene, ViewportState view,
                 double panPerFrame = 0) {
  ensureApp();
  state.counters["wireSpan"] = meanWireSpan(scene);
  QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  CircuitPaintCache cache;
  double t = 0;
  auto frame = [&] {
    image.fill(0xFFF8FAFC);
    QPainter p(&image);
    CircuitPainter({.scene = &scene, .viewport = view, .clock = t}, &cache)
        .paint(p, QSizeF(1920, 1080));
    p.end();
    t += 1.0 / 60;  // the dashes move every frame
    view.offsetX += panPerFrame;
    benchmark::DoNotOptimize(image.constBits());
  };
  frame();  // the view's first frame, which finds every picture, is not the steady cost
  for (auto _ : state) frame();
}

void paint200Running(benchmark::State& state) {
  static const Scene scene = busyScene(200, 300, 96, 108, 20, true);
  paintFrames(state, scene, {});
}

// Dragged by a third of a pixel a frame: the view walks through three quarter-pixel phases,
// whose dash pixels are kept once found.
void paint200RunningPanning(benchmark::State& state) {
  static const Scene scene = busyScene(200, 300, 96, 108, 20, true);
  paintFrames(state, scene, {}, 1.0 / 3);
}

// Dragged by whole pixels: the kept pixels of the last frame are only moved.
void paint200RunningPanWholePixels(benchmark::State& state) {
  static const Scene scene = busyScene(200, 300, 96, 108, 20, true);
  paintFrames(state, scene, {}, 3);
}

// One wheel step a frame, in and out about the view's centre: every frame is at a zoom whose
// pictures the frame before did not keep.
void paint200RunningWheelZoom(benchmark::State& state) {
  ensureApp();
  static const Scene scene = busyScene(200, 300, 96, 108, 20, true);
  QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  CircuitPaintCache cache;
  const ViewportState views[] = {ViewportState{}.zoomedAbout({960, 540}, 1.1), ViewportState{}};
  double t = 0;
  int frame = 0;
  for (auto _ : state) {
    image.fill(0xFFF8FAFC);
    QPainter p(&image);
    CircuitPainter({.scene = &scene, .viewport = views[frame++ % 2], .clock = t}, &cache)
        .paint(p, QSizeF(1920, 1080));
    p.end();
    t += 1.0 / 60;
    benchmark::DoNotOptimize(image.constBits());
  }
}

void paint200Stopped(benchmark::State& state) {
  static const Scene scene = busyScene(200, 300, 96, 108, 20, false);
  paintFrames(state, scene, {});
}

void paint1000RunningHalfZoom(benchmark::State& state) {
  static const Scene scene = busyScene(1000, 1500, 96, 86, 40, true);
  paintFrames(state, scene, {0, 0, 0.5});
}

// An "xlarge" empty panel with a few devices on it, at zoom 3: the panel layer is the cost.
void paintXlargePanelZoom3(benchmark::State& state) {
  static const Scene scene = [] {
    Scene s = busyScene(12, 10, 120, 130, 4, true);
    CompInstance panel = createComponent("panel_empty", -40, -40);
    panel.id = "panel";
    panel.props["size"] = "xlarge";
    panel.w = 1200;
    panel.h = 820;
    std::vector<CompInstance> comps = s.components.toVector();
    comps.insert(comps.begin(), std::move(panel));
    s.components = comps;
    return s;
  }();
  paintFrames(state, scene, {0, 0, 3});
}

// The moving dashes alone: 300 flowing wires blended tile by tile and drawn over a view, the
// part of a running frame that the wires' pixels (kept between frames) leave to do.
void blendDashes300(benchmark::State& state) {
  ensureApp();
  static const Scene scene = busyScene(200, 300, 96, 108, 20, true);
  const QRect view(0, 0, 1920, 1080);
  std::vector<DashTrack> tracks;
  for (const auto& [a, b] : wireEnds(scene)) {
    tracks.push_back(buildDashTrack(wirePolyline(a, b, 1).points(), 1.4, view));
  }
  std::size_t texels = 0;
  for (const DashTrack& t : tracks) texels += t.size();
  state.counters["texels"] = static_cast<double>(texels);
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(0xFFF8FAFC);  // the dashes pile up frame on frame; only the time matters here
  double offset = 0;
  for (auto _ : state) {
    std::vector<DashStroke> strokes;
    for (const DashTrack& t : tracks) strokes.push_back({&t, 0xFFDC2626, {10, 4}, offset});
    QPainter p(&image);
    blendDashTiles(strokes, view.size(),
                   [&](const QImage& tile, QPoint at) { p.drawImage(at, tile); });
    p.end();
    offset -= 28.0 / 0.6 / 60;
    benchmark::DoNotOptimize(image.constBits());
  }
}

// ---- the page's boards ----

// The board running with every latch held, as the page publishes it.
std::shared_ptr<const Scene> runningBoard(int components) {
  testing::FakeClock clock;
  testing::FakeTimerSource timers(&clock);
  SimController sim(nullptr, {.clock = &clock, .timers = &timers});
  testing::CircuitBuilder board =
      components >= 1000 ? testing::fuseLampBoard(245, 4, 15) : testing::fuseLampBoard();
  sim.circuit().replaceCircuit(std::move(board.comps), std::move(board.wires));
  sim.run();
  for (int i = 0; i < 4; ++i) sim.momentaryPress("SB1_" + std::to_string(i));
  timers.advance(SimController::kTickIntervalMs);
  for (int i = 0; i < 4; ++i) sim.momentaryRelease("SB1_" + std::to_string(i));
  timers.advance(SimController::kTickIntervalMs);
  return sim.notifier().sharedScene();
}

// The canvas of the page in a 1920 x 1080 window: about 1,560 x 1,000 widget pixels at the
// page's scale of 1.25, over its dot grid.
struct BoardView {
  static constexpr double kUi = 1.25;
  static constexpr QSize kPixels{1560, 1000};

  explicit BoardView(int components) : sim(*runningBoard(components)) {
    ensureApp();
    background = QImage(kPixels, QImage::Format_RGB32);
    background.fill(Qt::white);
    QPainter g(&background);
    for (int y = 10; y < kPixels.height(); y += 25) {
      for (int x = 10; x < kPixels.width(); x += 25) g.fillRect(x, y, 2, 2, 0xFFD1D5DB);
    }
    g.end();
    image = QImage(kPixels, QImage::Format_ARGB32_Premultiplied);
    cache.running().setProgressiveZoom(true);
  }
  QSizeF logical() const { return QSizeF(kPixels) / kUi; }
  // One frame, or only `region` of it (the running frames repaint where the dashes move).
  // Through the notifiers, as the canvas paints: running frames are laid from kept pictures.
  void frame(const ViewportState& view, double t) {
    viewport.set(view);
    QPainter p(&image);
    p.scale(kUi, kUi);
    CircuitPainter painter(sim, t, viewport, pending, hover, 0, true, &cache);
    painter.setBackground(&background);
    painter.paint(p, logical());
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  // One step of the canvas's refining: 48 pictures at most, 6 ms at most.
  bool refine(const ViewportState& view, double t) {
    viewport.set(view);
    CircuitPainter painter(sim, t, viewport, pending, hover, 0, true, &cache);
    painter.setBackground(&background);
    return painter.refine(QTransform::fromScale(kUi, kUi), logical(), 48, 6'000'000);
  }

  SimNotifier sim;
  ViewportNotifier viewport;
  PendingWireNotifier pending;
  HoverNotifier hover;
  QImage background, image;
  CircuitPaintCache cache;
};

constexpr ViewportState kBoardView{0, 0, 0.45};
// The dashes stand where they stood 18 frames of the canvas clock earlier.
constexpr int kPeriodFrames = 18;

// A running frame once the dashes' period is kept: the first period's frames are each composed
// (some 20 to 30 ms on the 1,000 board), the rest copied. Timed from the second period on, so that
// how many iterations the library picks cannot mix the two; the first period's mean frame is
// `period_ms`.
void boardRunning(benchmark::State& state) {
  BoardView board(static_cast<int>(state.range(0)));
  double t = 0;
  QElapsedTimer first;
  first.start();
  for (int i = 0; i < kPeriodFrames; ++i) board.frame(kBoardView, t += 1.0 / 60);
  state.counters["period_ms"] = first.nsecsElapsed() / 1e6 / kPeriodFrames;
  for (auto _ : state) board.frame(kBoardView, t += 1.0 / 60);
}

// Dragged by 3 device pixels a frame, back and forth.
void boardPanning(benchmark::State& state) {
  BoardView board(static_cast<int>(state.range(0)));
  ViewportState view = kBoardView;
  double t = 0;
  int frame = 0;
  board.frame(view, t);
  for (auto _ : state) {
    view.offsetX += ((frame++ / 30) % 2 == 0 ? -3 : 3) / BoardView::kUi;
    board.frame(view, t += 1.0 / 60);
  }
}

// One wheel step (in, then out) a step; "first": the frame that shows it; "worst": the costliest
// of its frames (the first, each refining step as the canvas takes them, the sharp frame).
void boardWheelStep(benchmark::State& state, bool first) {
  BoardView board(static_cast<int>(state.range(0)));
  const ViewportState views[] = {kBoardView.zoomedAbout({600, 400}, 0.55), kBoardView};
  double t = 0;
  board.frame(kBoardView, t);
  int step = 0;
  double worstMs = 0;
  for (auto _ : state) {
    const ViewportState& view = views[step++ % 2];
    if (first) {
      board.frame(view, t += 1.0 / 60);
      state.PauseTiming();
      while (!board.refine(view, t)) {
      }
      board.frame(view, t += 1.0 / 60);
      state.ResumeTiming();
      continue;
    }
    QElapsedTimer timer;
    double costliest = 0;
    auto timed = [&](const auto& work) {
      timer.start();
      work();
      costliest = std::max(costliest, timer.nsecsElapsed() / 1e6);
    };
    timed([&] { board.frame(view, t += 1.0 / 60); });
    bool done = false;
    while (!done) timed([&] { done = board.refine(view, t); });
    timed([&] { board.frame(view, t += 1.0 / 60); });
    worstMs = std::max(worstMs, costliest);
    state.SetIterationTime(costliest / 1000);
  }
  if (!first) state.counters["worst_ms"] = worstMs;
}
void boardWheelStepFirstFrame(benchmark::State& state) { boardWheelStep(state, true); }
void boardWheelStepCostliestFrame(benchmark::State& state) { boardWheelStep(state, false); }

#define KORVANE_FRAME_BENCH(fn) \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)

KORVANE_FRAME_BENCH(paint200Running);
KORVANE_FRAME_BENCH(paint200RunningPanning);
KORVANE_FRAME_BENCH(paint200RunningPanWholePixels);
KORVANE_FRAME_BENCH(paint200RunningWheelZoom);
KORVANE_FRAME_BENCH(paint200Stopped);
KORVANE_FRAME_BENCH(paint1000RunningHalfZoom);
KORVANE_FRAME_BENCH(paintXlargePanelZoom3);
KORVANE_FRAME_BENCH(blendDashes300);

#define KORVANE_BOARD_BENCH(fn) \
  BENCHMARK(fn)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(3)

KORVANE_BOARD_BENCH(boardRunning);
KORVANE_BOARD_BENCH(boardPanning);
KORVANE_BOARD_BENCH(boardWheelStepFirstFrame);
KORVANE_BOARD_BENCH(boardWheelStepCostliestFrame)->UseManualTime();

}  // namespace
}  // namespace korvane
