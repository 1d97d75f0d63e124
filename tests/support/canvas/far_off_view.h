// A running circuit with wires from a component at the origin to components far off (1e6, 1e12
// and 4e22 world units away each way), the wire to the farthest selected, and a canvas over it
// that paints every kind of frame: the frames a test checks under the sanitizers and a benchmark
// times.
#pragma once

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <memory>
#include <string>
#include <vector>

#include "canvas/circuit_painter.h"
#include "canvas/hover_notifier.h"
#include "canvas/pending_wire.h"
#include "canvas/viewport.h"
#include "state/sim_notifier.h"

namespace korvane::testing {

inline constexpr double kFarOffDistances[] = {1e6, 1e12, 4e22};

// A component drawn as the placeholder box, with a terminal on its left and one on its right.
inline CompInstance farOffBox(std::string id, double x, double y) {
  CompInstance c;
  c.id = std::move(id);
  c.defId = "far_off_box";
  c.x = x;
  c.y = y;
  c.w = 40;
  c.h = 40;
  c.name = c.id;
  c.terminals = std::make_shared<const std::vector<TermDef>>(
      std::vector<TermDef>{{"l", 0, 20, "r"}, {"r", 40, 20, "bk"}});
  return c;
}

// "home" at (100, 100); for each distance d, "east<d>" at (d, 100 + d / 1e3) and "west<d>" at
// (-d, 100 - d / 1e3), each wired from "home" ("e<d>", "w<d>"), every wire carrying current.
// The wire to the farthest east is selected.
inline Scene farOffScene() {
  Scene scene;
  scene.components.push_back(farOffBox("home", 100, 100));
  SolveResultFields fields;
  int n = 0;
  for (const double d : kFarOffDistances) {
    const std::string k = std::to_string(n++);
    scene.components.push_back(farOffBox("east" + k, d, 100 + d / 1e3));
    scene.components.push_back(farOffBox("west" + k, -d, 100 - d / 1e3));
    scene.wires.push_back({"e" + k, {"home", "r"}, {"east" + k, "l"}});
    scene.wires.push_back({"w" + k, {"west" + k, "r"}, {"home", "l"}});
    for (const char* id : {"e", "w"}) {
      fields.wireEnergy.set(
          id + k, WireEnergy{.live = true, .v = 230, .flowing = true, .fromIsHigh = true});
    }
  }
  scene.selectedWireId = "e" + std::to_string(n - 1);
  scene.running = true;
  scene.result = SolveResult(std::move(fields));
  return scene;
}

// The frames a canvas paints, each made as the canvas makes it.
enum class FarOffFrame {
  laid,      // laid from the still pictures
  kept,      // a kept frame, a dash period on
  pan,       // after a pan by whole pixels
  wheel,     // a wheel step's first frame (the last zoom's pictures, scaled)
  refined,   // the wheel step's frame once its pictures are made
  uncached,  // nothing kept
  pending,   // a wire being drawn from the farthest west, drawn whole
};
inline constexpr FarOffFrame kFarOffFrames[] = {
    FarOffFrame::laid,    FarOffFrame::kept,     FarOffFrame::pan,    FarOffFrame::wheel,
    FarOffFrame::refined, FarOffFrame::uncached, FarOffFrame::pending};

struct FarOffView {
  explicit FarOffView(double screenScale = 1, QSize size = {480, 320})
      : screenScale(screenScale),
        size(size),
        sim(farOffScene()),
        background(size * screenScale, QImage::Format_RGB32),
        image(size * screenScale, QImage::Format_ARGB32_Premultiplied) {
    background.fill(Qt::white);
    viewport.set(home);
  }

  // Paints the view as it stands into `image`.
  void paint(CircuitPaintCache* cache, double clock) {
    image.fill(Qt::black);
    QPainter p(&image);
    p.scale(screenScale, screenScale);
    CircuitPainter painter(sim, clock, viewport, pending, hover, 0.5, true, cache);
    painter.setBackground(&background);
    painter.paint(p, QSizeF(size));
  }
  // Makes the pictures of the view as it stands, a few at a time; whether all were made.
  bool refine(CircuitPaintCache& cache, double clock) {
    CircuitPainter painter(sim, clock, viewport, pending, hover, 0.5, true, &cache);
    painter.setBackground(&background);
    for (int step = 0; step < 200; ++step) {
      if (painter.refine(QTransform::fromScale(screenScale, screenScale), QSizeF(size), 4)) {
        return true;
      }
    }
    return false;
  }

  // Sets `cache` up as the frame needs it (every frame before it painted), so that the next
  // paint() is that frame: `frame()` paints it.
  void prepare(FarOffFrame kind, CircuitPaintCache& cache) {
    frames = 0;
    viewport.set(home);
    pending.clear();
    cache.running().setProgressiveZoom(true);
    if (kind == FarOffFrame::laid) cache.running().setKeptFrames(false);
    if (kind == FarOffFrame::uncached) return;
    paint(&cache, 0.29);
    paint(&cache, 0.29 + 1.0 / 60);
    if (kind == FarOffFrame::pan) {
      ViewportState v = home;
      v.offsetX += 17;
      v.offsetY -= 5;
      viewport.set(v);
    } else if (kind == FarOffFrame::wheel || kind == FarOffFrame::refined) {
      viewport.set(home.zoomedAbout({size.width() / 2.0, size.height() / 2.0}, home.scale * 1.25));
      if (kind == FarOffFrame::refined) {
        paint(&cache, 0.29);
        refine(cache, 0.29);
      }
    } else if (kind == FarOffFrame::pending) {
      const Point middle = home.screenToWorld({size.width() / 2.0, size.height() / 2.0});
      pending.begin({"west" + std::to_string(std::size(kFarOffDistances) - 1), "r"}, middle, "red");
      hover.set(WireEnd{"home", "l"});
    }
  }
  // The frame `prepare()` set up; a kept frame is the one a dash period (0.3 s) on. Called
  // again, the same kind of frame once more: a pan back or on, another wheel step before the
  // pictures are made, the others as they are.
  void frame(FarOffFrame kind, CircuitPaintCache& cache) {
    if (frames++ > 0) {
      ViewportState v = viewport.state();
      if (kind == FarOffFrame::pan) v.offsetX += frames % 2 == 0 ? -17 : 17;
      const double zoom = frames % 2 == 0 ? 1.25 : 1 / 1.25;
      if (kind == FarOffFrame::wheel) {
        v = v.zoomedAbout({size.width() / 2.0, size.height() / 2.0}, v.scale * zoom);
      }
      viewport.set(v);
    }
    const double clock = kind == FarOffFrame::kept ? 0.59 : 0.29 + 2.0 / 60;
    paint(kind == FarOffFrame::uncached ? nullptr : &cache, clock);
  }

  const ViewportState home{0, 0, 1};
  double screenScale;
  QSize size;
  SimNotifier sim;
  ViewportNotifier viewport;
  PendingWireNotifier pending;
  HoverNotifier hover;
  QImage background;
  QImage image;
  int frames = 0;  // since prepare()
};

}  // namespace korvane::testing
