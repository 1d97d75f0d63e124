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

#include "canvas/hover_notifier.h"
#include "canvas/path_geometry.h"
#include "canvas/pending_wire.h"
#include "canvas/running_frames.h"
#include "canvas/viewport.h"
#include "state/sim_notifier.h"

namespace korvane {

// Canvas state colours.
namespace canvas_colors {
inline constexpr QRgb kSelection = 0xFF1348D0;
inline constexpr QRgb kSelectionRing = 0x331348D0;
inline constexpr QRgb kError = 0xFFEF4444;
inline constexpr QRgb kPoweredLoad = 0xFFF59E0B;
inline constexpr QRgb kLive = 0xFF22C55E;
inline constexpr QRgb kGlow = 0x551348D0;
inline constexpr QRgb kPulseRing = 0x991348D0;
inline constexpr QRgb kHoverRing = 0x591348D0;
inline constexpr QRgb kChipFill = 0xE6FFFFFF;
inline constexpr QRgb kChipOutline = 0xFFE2E8F0;
inline constexpr QRgb kChipText = 0xFF475569;
}  // namespace canvas_colors

// Empty panels are composited at this alpha, beneath everything else.
inline constexpr int kPanelLayerAlpha = 0xD9;

// The border colour rules of one scene, with what they need from the wires worked out once.
class BorderRules {
 public:
  explicit BorderRules(const Scene& scene);
  // Selection, then an error fault, then a powered load's amber (loads stop there), then a
  // voltmeter with a live reading, then any component on a live wire; none otherwise.
  std::optional<QRgb> colorFor(const CompInstance& c) const;

 private:
  const Scene& scene_;
  std::unordered_set<std::string_view> errored_;
  std::unordered_set<std::string_view> onLiveWire_;
  // Voltmeters with a wire on "+" and one on "-" (a wire's "from" end looked at first).
  std::unordered_set<std::string_view> voltmeterWired_;
};

// The rounded label chip under a component's visible box, for a text tw wide and th high.
QRectF labelChipRect(const CompInstance& c, double tw, double th);
// The world box a component covers on screen, turned with it.
QRectF turnedBox(const CompInstance& c);
// All the world a component's drawing can reach: its turned box, the dots, border and
// antialiasing just beyond it, and its label chip.
QRectF drawnArea(const CompInstance& c);

// What one paint can keep for the next: pictures whose keys hold everything they are drawn from
// (so they never go stale), and text layouts. Entries a paint did not use are dropped at its end.
// Owned by the canvas view; a painter without one draws everything afresh.
class CircuitPaintCache {
 public:
  CircuitPaintCache();
  ~CircuitPaintCache();
  CircuitPaintCache(const CircuitPaintCache&) = delete;
  CircuitPaintCache& operator=(const CircuitPaintCache&) = delete;

  // While running, a paint at a new zoom lays the kept pictures of the last one scaled, and
  // CircuitPainter::refine() makes the pictures of the new zoom a few at a time; off by default
  // (every paint then draws what it shows in full).
  void setProgressiveZoom(bool on);
  // Over an opaque background, running frames are kept by where the dashes stand in their
  // patterns, so a frame whose dashes stand where they stood before is only copied; off, each is
  // laid afresh (the same pixels). On by default.
  void setKeptFrames(bool on);
  // Lets the kept running frames go (a view out of sight need not hold them).
  void dropKeptFrames();
  // Whether the last paint laid scaled pictures and waits for refine().
  bool refining() const;

  // The view whose still pictures a running view keeps; none while it keeps none or while they
  // wait to be refined.
  using StillView = RunningFrames::Shown;
  std::optional<StillView> stillView() const;
  // What the last running paint showed of `view` at `part` (device pixels from the view's
  // top-left) without the flowing dashes, over white; none when it showed no such thing.
  std::optional<QImage> cutOfView(QRect part, const ViewportState& view) const;

  // Test-only counters: pictures drawn afresh since the cache was made.
  int glowRenders() const { return glowRenders_; }
  int panelRenders() const { return panelRenders_; }
  int wireLayerRenders() const { return wireLayerRenders_; }
  int bodyRenders() const { return bodyRenders_; }
  int dashTrackBuilds() const { return dashTrackBuilds_; }
  int stillRenders() const;
  // Bands of the still pictures of a new zoom made by refine().
  int stillBands() const;
  int previewPaints() const;
  int stillShifts() const;
  int keptFrameRenders() const;

 private:
  friend class CircuitPainter;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int glowRenders_ = 0;
  int panelRenders_ = 0;
  int wireLayerRenders_ = 0;
  int bodyRenders_ = 0;
  int dashTrackBuilds_ = 0;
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
  void paintGlow(QPainter& p, const Frame& f, QPointF a, QPointF b) const;
  void paintBorders(QPainter& p, const Frame& f) const;
  void paintTerminalDots(QPainter& p, const Frame& f) const;
  void paintMarks(QPainter& p, const Frame& f) const;

  CircuitPaintInputs inputs_;
  std::shared_ptr<const Scene> keep_;  // the scene of the notifier, held for the paint
  CircuitPaintCache* cache_;
};

// Runs `step` in the component's frame: translated to its box, turned about the box centre.
void inComponentFrame(QPainter& p, const CompInstance& c, const auto& step) {
  p.save();
  p.translate(c.x, c.y);
  if (c.rot != 0) {
    p.translate(c.w / 2, c.h / 2);
    p.rotate(c.rot);
    p.translate(-c.w / 2, -c.h / 2);
  }
  step();
  p.restore();
}


}  // namespace korvane
