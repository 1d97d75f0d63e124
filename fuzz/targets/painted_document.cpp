// A project document from the file to the pixels: decoded, loaded into the simulation controller,
// run for a few ticks and painted as the running canvas paints it, every way a frame is made
// (laid from the still pictures, kept frames, whole with a body the clock draws, a pan, a wheel
// step's preview and its refining at screen scales 1, 1.25 and 2, wires being drawn from a near
// and from the farthest terminal, a selected wire, a hovered terminal, a paint with nothing
// kept). Nothing may crash, read what it should not or leak; each input starts from fresh id
// counters, so a finding replays on its own.
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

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

// Every component type with a label of every printable character, painted once: the font
// caches then hold what the documents' texts draw, and do not grow under the first inputs as
// though they leaked.
void warmFontCaches() {
  Scene scene;
  QString printable;
  for (char16_t c = 0x20; c < 0x7f; ++c) printable += QChar(c);
  int n = 0;
  for (const auto& def : kCatalog) {
    CompInstance c = createComponent(def.id, (n % 12) * 130.0, (n / 12) * 140.0);
    c.name = printable.toStdString();
    scene.components.push_back(std::move(c));
    ++n;
  }
  QImage image(kWidth * 8, kHeight * 8, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  CircuitPainter({.scene = &scene, .viewport = {0, 0, 0.75}}).paint(p, QSizeF(image.size()));
}

void ensureApp() {
  if (!testing::ensureGuiApp("fuzz_painted_document")) return;
  // A fault of a tick is the program's to report; here it only costs time to print.
  ErrorHooks::setHandler([](std::exception_ptr) {});
  warmFontCaches();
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
  // A wheel step on a screen of that scale: its preview, its pictures made in steps, then its
  // frame.
  void wheelStep(double screenScale, int frame) {
    CircuitPaintCache cache;
    cache.running().setProgressiveZoom(true);
    const QSize device(static_cast<int>(kWidth * screenScale),
                       static_cast<int>(kHeight * screenScale));
    QImage scaled(device, QImage::Format_ARGB32_Premultiplied);
    QImage under(device, QImage::Format_RGB32);
    under.fill(0xFFF8FAFC);
    auto paintScaled = [&](int at) {
      QPainter p(&scaled);
      p.scale(screenScale, screenScale);
      CircuitPainter painter(sim, at / 60.0, viewport, pending, hover, 0.5, true, &cache);
      painter.setBackground(&under);
      painter.paint(p, QSizeF(kWidth, kHeight));
    };
    const ViewportState from = viewport.state();
    paintScaled(frame);
    viewport.set(from.zoomedAbout({kWidth / 2.0, kHeight / 2.0}, from.scale * 1.25));
    paintScaled(frame + 1);
    for (int step = 0; step < 40; ++step) {
      CircuitPainter painter(sim, (frame + 2) / 60.0, viewport, pending, hover, 0.5, true, &cache);
      painter.setBackground(&under);
      if (painter.refine(QTransform::fromScale(screenScale, screenScale), QSizeF(kWidth, kHeight),
                         4)) {
        break;
      }
    }
    paintScaled(frame + 3);
    viewport.set(from);
  }
};

// The terminal of the scene farthest from the origin (the first of the first component when
// all lie alike), if any.
std::optional<WireEnd> farthestTerminal(const Scene& scene) {
  std::optional<WireEnd> far;
  double farthest = -1;
  for (const CompInstance& c : scene.components) {
    if (c.terms().empty()) continue;
    const double d = std::max(std::abs(c.x), std::abs(c.y));
    if (d > farthest || std::isnan(d)) farthest = d, far = WireEnd{c.id, c.terms().front().id};
  }
  return far;
}

// The wire with the end farthest from the origin, if any.
const WireData* farthestWire(const Scene& scene) {
  std::unordered_map<std::string_view, const CompInstance*> byId;
  for (const CompInstance& c : scene.components) byId.emplace(c.id, &c);
  const WireData* far = nullptr;
  double farthest = -1;
  for (const WireData& w : scene.wires) {
    for (const WireEnd* end : {&w.from, &w.to}) {
      const auto it = byId.find(end->id);
      if (it == byId.end()) continue;
      const double d = std::max(std::abs(it->second->x), std::abs(it->second->y));
      if (d > farthest) farthest = d, far = &w;
    }
  }
  return far ? far : scene.wires.empty() ? nullptr : &scene.wires.front();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ensureApp();
  resetIdCountersForTest();
  resetSimSessionForTests();
  testing::FakeClock clock;
  clock.setTimeOfDay(23, 59);  // the largest minute a time switch's body shows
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

  // A wire being drawn from the first terminal where a view can go, then from the farthest one
  // toward the view's middle: each frame is drawn whole, the terminal under the mouse marked.
  const Scene& scene = sim.notifier().scene();
  for (const CompInstance& c : scene.components) {
    if (c.terms().empty() || std::abs(c.x) >= 1e6 || std::abs(c.y) >= 1e6) continue;
    const TermDef& t = c.terms().front();
    canvas.pending.begin({c.id, t.id}, {c.x + 30, c.y + 30}, "");
    canvas.hover.set(WireEnd{c.id, t.id});
    canvas.paint(kept, 65);
    canvas.paint(kept, 66);
    canvas.pending.clear();
    break;
  }
  if (const auto far = farthestTerminal(scene)) {
    const Point middle = start.screenToWorld({kWidth / 2.0, kHeight / 2.0});
    canvas.pending.begin(*far, middle, "red");
    canvas.paint(kept, 67);
    canvas.pending.update({middle.x + 11, middle.y - 7}, std::nullopt);
    canvas.paint(kept, 68);
    canvas.pending.clear();
  }
  canvas.hover.clear();
  canvas.paint(kept, 69);

  // A selected wire (the one reaching farthest), with the terminal under the mouse: kept, and
  // with nothing kept.
  Scene selected = scene;
  if (const WireData* w = farthestWire(scene)) selected.selectedWireId = w->id;
  if (!scene.components.empty() && !scene.components.front().terms().empty()) {
    const CompInstance& c = scene.components.front();
    canvas.hover.set(WireEnd{c.id, c.terms().front().id});
  }
  CircuitPaintInputs inputs{.scene = &selected, .viewport = start, .clock = 0.5};
  inputs.hover = canvas.hover.value().terminal;
  inputs.background = &canvas.background;
  CircuitPaintCache selectedCache;
  for (CircuitPaintCache* cache :
       {&selectedCache, &selectedCache, static_cast<CircuitPaintCache*>(nullptr)}) {
    QPainter p(&canvas.image);
    CircuitPainter(inputs, cache).paint(p, QSizeF(kWidth, kHeight));
  }
  canvas.hover.clear();

  // Wheel steps on screens of other scales.
  canvas.wheelStep(1.25, 70);
  canvas.wheelStep(2, 80);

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
