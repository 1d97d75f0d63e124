// Draws the whole circuit of a scene under the view transform: label chips, component bodies
// (empty panels beneath, then rosettes, then the rest), wires, the wire being drawn, the
// selected wire, state borders, terminal dots and the snap, pulse and hover marks. It reads the
// scene and the canvas notifiers and never decides or changes electrical state.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "canvas/component_geometry.h"
#include "canvas/dash_tracks.h"
#include "canvas/hover_notifier.h"
#include "canvas/paint_tally.h"
#include "canvas/path_geometry.h"
#include "canvas/pending_wire.h"
#include "canvas/running_frames.h"
#include "canvas/viewport.h"
#include "state/sim_notifier.h"

namespace korvane {

// Empty panels are composited at this alpha, beneath everything else.
inline constexpr int kPanelLayerAlpha = 0xD9;

// What one paint can keep for the next: pictures whose keys hold everything they are drawn from
// (so they never go stale), and text layouts. Entries a paint did not use are dropped at its end.
// Owned by the canvas view; a painter without one draws everything afresh.
class CircuitPaintCache {
 public:
  CircuitPaintCache();
  ~CircuitPaintCache();
  CircuitPaintCache(const CircuitPaintCache&) = delete;
  CircuitPaintCache& operator=(const CircuitPaintCache&) = delete;

  // The pictures a running view keeps from frame to frame, and how it keeps them.
  RunningFrames& running();
  const RunningFrames& running() const;

 private:
  friend class CircuitPainter;
  friend class CanvasProbe;
  const PaintTally& tally() const;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct CircuitPaintInputs {
  const Scene* scene = nullptr;
  ViewportState viewport;
  const PendingWireState* pending = nullptr;  // none while no wire is being drawn
  std::optional<WireEnd> hover;
  double clock = 0;   // canvas seconds, 0 up to 168
  double growth = 0;  // the pending start terminal's growth, 0..1
  bool showLabels = true;
  // An opaque picture of what lies beneath the view, in device pixels from the view's
  // top-left; laid first, so the frame covers everything under it. None: nothing is laid.
  const QImage* background = nullptr;
};

class CircuitPainter {
 public:
  CircuitPainter(const SimNotifier& sim, double clock, const ViewportNotifier& viewport,
                 const PendingWireNotifier& pending, const HoverNotifier& hover, double growth,
                 bool showLabels, CircuitPaintCache* cache = nullptr);
  CircuitPainter(CircuitPaintInputs inputs, CircuitPaintCache* cache = nullptr);

  void setBackground(const QImage* background) { inputs_.background = background; }

  // Paints into `size` logical units of the painter's current coordinates (its origin at the
  // view's top-left); everything outside is culled. Leaves the painter as it found it.
  void paint(QPainter& p, QSizeF size) const;

  // Makes up to `budget` of the kept pictures (and dash pixels) that a paint of this view would
  // use and the cache does not hold yet, drawing nothing, and stops early once `maxNs` of
  // processor time is spent (when above 0); true when none is left to make. Where the paint would
  // lay still pictures, it then makes those of this view a band of rows at a time (a band counts
  // as one picture), for the paint to take whole. `toDevice` is what paint()'s painter maps the
  // view's logical units with; the inputs (the background too) are the paint's.
  bool refine(const QTransform& toDevice, QSizeF size, int budget, std::int64_t maxNs = 0) const;

  // Only the label switch is not carried by a repaint trigger.
  bool shouldRepaint(const CircuitPainter& previous) const {
    return inputs_.showLabels != previous.inputs_.showLabels;
  }

 private:
  struct Frame;
  void paintLabels(QPainter& p, const Frame& f) const;
  void paintBodies(QPainter& p, const Frame& f) const;
  void paintPanelLayer(QPainter& p, const Frame& f, const CompInstance& c) const;
  void stampBody(QPainter& p, const Frame& f, const CompInstance& c) const;
  // The wires that stand still, the flowing dashes, or both.
  enum class WirePass { all, still, moving };
  void paintWires(QPainter& p, const Frame& f, WirePass pass) const;
  struct DrawnWire;
  // The wires in view with their looks.
  std::vector<DrawnWire> drawnWires(const Frame& f) const;
  // What the dash tracks are asked with for the frame.
  DashTracks::View dashView(const Frame& f) const;
  // The flowing wires' dash strokes in device pixels, their tracks kept in the cache.
  // `memoize`: the frame's are remembered for rememberedDashes().
  MovingDashes movingDashes(const Frame& f, const std::vector<DrawnWire>& wires,
                            bool memoize = false) const;
  // The last frame's dashes moved on to this frame's clock, when they still hold for it.
  std::optional<MovingDashes> rememberedDashes(const Frame& f) const;
  // Whether this frame is one of the running frames, made from kept pictures.
  bool running(const Frame& f) const;
  RunningFrame runningFrame(const Frame& f) const;
  // What the running frames draw through, for the frame `f`.
  FrameDrawing drawingFor(const Frame& f) const;
  // Sets the painter up for a paint of `size` and gives the frame.
  Frame frameFor(QPainter& p, QSizeF size) const;
  // Whether pictures a paint of the frame stamps are missing after making up to `budget` (what
  // is left of it stays there).
  bool missingPictures(const Frame& f, int& budget) const;
  // Drops what this paint did not use from the cache.
  void sweepCache(const Frame& f) const;
  void paintPendingWire(QPainter& p, const Frame& f) const;
  void paintSelectedWire(QPainter& p, const Frame& f) const;
  void paintGlow(QPainter& p, const Frame& f, const ContourMeasure& line, QPointF a,
                 QPointF b) const;
  void paintBorders(QPainter& p, const Frame& f) const;
  void paintTerminalDots(QPainter& p, const Frame& f) const;
  void paintMarks(QPainter& p, const Frame& f) const;

  CircuitPaintInputs inputs_;
  std::shared_ptr<const Scene> keep_;  // the scene of the notifier, held for the paint
  CircuitPaintCache* cache_;
};

}  // namespace korvane
