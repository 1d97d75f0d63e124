// A project document from the file to the pixels: decoded, loaded into the simulation controller,
// run for a few ticks and painted as the running canvas paints it, every way a frame is made
// (laid from the still pictures, kept frames, whole with a body the clock draws, a pan, a wheel
// step's preview and its refining, a wire being drawn). Nothing may crash or read what it
// should not; each input starts from fresh id counters, so a finding replays on its own.
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>

#include "canvas/circuit_painter.h"
#include "canvas/component_render/timer_renderer.h"
#include "core/error_hooks.h"
#include "data/catalog/catalog.h"
#include "engine/errors.h"
#include "fuzz_support.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"
#include "support/ui/gui_app.h"

namespace {

using namespace korvane;

constexpr int kWidth = 320, kHeight = 240;

void ensureApp() {
  if (!testing::ensureGuiApp("fuzz_painted_document")) return;
  // A fault of a tick is the program's to report; here it only costs time to print.
  ErrorHooks::setHandler([](std::exception_ptr) {});
}

// A view whose top-left corner shows the first component, when it lies where a view can go
// (views are panned by hand); else the origin's.
ViewportState viewOf(const Scene& scene) {
  ViewportState view{0, 0, 0.75};
  if (!scene.components.empty()) {
    const CompInstance& c = scene.components.front();
    if (std::abs(c.x) < 1e6 && std::abs(c.y) < 1e6) {
      view.offsetX = std::round(40 - c.x * view.scale);
      view.offsetY = std::round(40 - c.y * view.scale);
    }
  }
  return view;
}

enum class Load { pending, done, refused };

// Loads the document; the load finishes within the call, as nothing of it waits for a timer or
// the event loop.
QCoro::Task<void> loadInto(SimController& sim, QString text, Load& load) {
  try {
    co_await sim.loadFromJson(std::move(text));
    load = Load::done;
  } catch (const FormatError&) {
    load = Load::refused;
  } catch (const UnsupportedOperationError&) {
    load = Load::refused;
  }
}

struct Canvas {
  SimNotifier& sim;
  ViewportNotifier viewport;
  PendingWireNotifier pending;
  HoverNotifier hover;
  QImage background{kWidth, kHeight, QImage::Format_RGB32};
  QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

  explicit Canvas(SimNotifier& s) : sim(s) { background.fill(0xFFF8FAFC); }

  CircuitPainter painter(CircuitPaintCache& cache, int frame) {
    CircuitPainter out(sim, frame / 60.0, viewport, pending, hover, 0.5, true, &cache);
    out.setBackground(&background);
    return out;
  }
  void paint(CircuitPaintCache& cache, int frame) {
    image.fill(Qt::black);
    QPainter p(&image);
    painter(cache, frame).paint(p, QSizeF(kWidth, kHeight));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ensureApp();
  resetIdCountersForTest();
  resetSimSessionForTests();
  testing::FakeClock clock;
  testing::FakeTimerSource timers(&clock);
  setTimeSwitchClock(&clock);
  SimController sim(nullptr, {.clock = &clock, .timers = &timers});
  Load load = Load::pending;
  const QCoro::Task<void> loaded = loadInto(sim, QString::fromUtf8(fuzz::bytes(data, size)), load);
  FUZZ_CHECK(load != Load::pending);
  if (load == Load::refused) {
    setTimeSwitchClock(nullptr);
    return 0;
  }
  sim.run();
  timers.advance(350);

  Canvas canvas(sim.notifier());
  const ViewportState start = viewOf(sim.notifier().scene());
  canvas.viewport.set(start);

  // Laid from the still pictures every frame.
  CircuitPaintCache laid;
  laid.running().setKeptFrames(false);
  canvas.paint(laid, 0);
  canvas.paint(laid, 1);

  // Kept frames: the frame a period on is the one kept; then a tick between frames.
  CircuitPaintCache kept;
  kept.running().setProgressiveZoom(true);
  for (const int frame : {0, 1, 19}) canvas.paint(kept, frame);
  timers.advance(100);
  canvas.paint(kept, 20);

  // A pan by whole pixels, then a wheel step: its preview, then its pictures made in steps.
  ViewportState view = start;
  view.offsetX += 7;
  view.offsetY -= 3;
  canvas.viewport.set(view);
  canvas.paint(kept, 21);
  canvas.viewport.set(view.zoomedAbout({kWidth / 2.0, kHeight / 2.0}, view.scale * 1.25));
  canvas.paint(kept, 22);
  for (int step = 0; step < 40; ++step) {
    if (canvas.painter(kept, 23).refine(QTransform(), QSizeF(kWidth, kHeight), 4)) break;
    if (step % 8 == 0) canvas.paint(kept, 23 + step);
  }
  canvas.paint(kept, 64);

  // A wire being drawn from the first terminal where a view can go: each frame is drawn whole.
  for (const CompInstance& c : sim.notifier().scene().components) {
    if (c.terms().empty() || std::abs(c.x) >= 1e6 || std::abs(c.y) >= 1e6) continue;
    const TermDef& t = c.terms().front();
    canvas.pending.begin({c.id, t.id}, {c.x + 30, c.y + 30}, "");
    canvas.paint(kept, 65);
    canvas.paint(kept, 66);
    canvas.pending.clear();
    break;
  }
  canvas.paint(kept, 67);

  // Whole, with a running motor among the bodies: its body follows the clock.
  Scene withMotor = sim.notifier().scene();
  CompInstance motor = createComponent("mot3ph", 0, 0);
  motor.id = "fuzz-motor";
  motor.state = "on";
  withMotor.components.push_back(std::move(motor));
  CircuitPaintCache whole;
  for (int frame = 0; frame < 2; ++frame) {
    canvas.image.fill(Qt::white);
    QPainter p(&canvas.image);
    CircuitPainter({.scene = &withMotor, .viewport = start, .clock = frame / 60.0}, &whole)
        .paint(p, QSizeF(kWidth, kHeight));
  }

  sim.stop();
  setTimeSwitchClock(nullptr);
  return 0;
}
