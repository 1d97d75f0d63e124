// The view that shows the circuit: one widget painting the published scene in world
// coordinates under the view transform, with the canvas's only time base, a clock of seconds
// since the view was made (0 up to 168, then again), and the growth of the start terminal while
// a wire is being drawn. It repaints only what changes: the clock's frames run while something
// moves with it, and each repaints only what moves; a new scene of the same circuit repaints
// only what it draws differently.
#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "canvas/circuit_painter.h"
#include "canvas/hover_notifier.h"
#include "canvas/pending_wire.h"
#include "canvas/viewport.h"
#include "core/notifier.h"
#include "core/timer_source.h"
#include "state/sim_notifier.h"

namespace korvane {

// The start terminal's growth: 0 to 1 over 150 ms eased out while a wire is pending, back to 0
// when it ends, each run reversing from wherever the last one stood. Frames come from the timer
// source's ticker; a single shot lands the end exactly on time.
class GrowthAnimation {
 public:
  static constexpr int kDurationMs = 150;

  explicit GrowthAnimation(TimerSource& timers) : timers_(timers) {}

  // Runs toward 1 (forward) or 0; nothing when already there.
  void runTo(bool forward);
  double value() const;                          // eased
  double progress() const { return progress_; }  // linear
  bool running() const { return frames_.has_value(); }

  ChangeNotifier& frames() { return changed_; }  // notified on every step

 private:
  void step(std::int64_t elapsedMs);
  void finish();

  TimerSource& timers_;
  double progress_ = 0;
  double from_ = 0;
  bool forward_ = true;
  int durationMs_ = kDurationMs;
  std::optional<TimerHandle> frames_;
  std::optional<TimerHandle> end_;
  ChangeNotifier changed_;
};

struct CircuitCanvasOptions {
  // The frame ticker and the growth animation's frames; null means TimerSource::system().
  TimerSource* timers = nullptr;
  bool showLabels = true;
  // The most kept pictures one step of refining a new zoom makes, a band of its still pictures
  // counting as one. Each step stops after a few milliseconds as well, which bounds it first: a
  // step walks the whole view to find what is missing, so one that stopped at a few dozen
  // pictures would walk it again many times over.
  int refineBatch = 256;
};

// The notifiers a canvas draws from; the workspace owns them and outlives the canvas.
struct CanvasSources {
  SimNotifier* sim = nullptr;
  ViewportNotifier* viewport = nullptr;
  PendingWireNotifier* pending = nullptr;
  HoverNotifier* hover = nullptr;
};

// A blurred picture of what the view shows under a region (CircuitCanvas::blurredCut).
struct BlurredCut {
  QImage picture;            // the region's size; null when the canvas has no view to show
  std::uint64_t serial = 0;  // moves on whenever the picture changes

  // What the picture was made from, for the canvas to tell whether it still holds.
  struct From {
    std::shared_ptr<const Scene> scene;
    ViewportState view;
    QRect region;
    double scale = 0;  // device pixels per logical pixel of the view
    double sigma = 0, resolution = 0;
    std::optional<std::uint64_t> kept;  // the serial of the kept pictures it was cut from
  } from;
};

class CircuitCanvas : public QWidget {
 public:
  // Every source must be set.
  CircuitCanvas(CanvasSources sources, CircuitCanvasOptions options = {},
                QWidget* parent = nullptr);
  ~CircuitCanvas() override;

  // Moves every subscription to the new notifiers (the growth follows the new pending wire).
  void setSources(CanvasSources sources);
  const CanvasSources& sources() const { return sources_; }

  bool showLabels() const { return showLabels_; }
  // A change repaints at once.
  void setShowLabels(bool show);

  // Seconds since the view was made, modulo 168 (the time the view spent hidden, frozen or with
  // nothing moving not counted).
  double clock() const;
  // Stops the frame ticker and holds the clock at `t` (screenshots, tests); unfreezing goes on
  // from `t`.
  void freezeClock(double t);
  void unfreezeClock();
  bool clockFrozen() const { return frozen_; }
  // Whether the frame ticker runs: something moves with the clock (a flowing wire, a turning
  // motor), and the view is shown, not minimised and not frozen.
  bool ticking() const { return frameTicker_.has_value(); }
  // Whether a repaint is due when the minute turns (a body shows the time of day).
  bool waitingForMinute() const { return minuteTimer_.has_value(); }

  double growth() const { return growth_.value(); }
  const GrowthAnimation& growthAnimation() const { return growth_; }

  // The view's logical pixels, in which the viewport's offsets are given, per widget pixel:
  // the UI scale in force (the page's enlargement included).
  double uiScale() const;
  // A point of this widget (its own pixels) in world coordinates, and back.
  QPointF widgetToWorld(QPointF widgetPos) const;
  QPointF worldToWidget(QPointF world) const;

  // The part of the view (in its own pixels) that solid views floating over it hide, such as the
  // live panel: the clock's frames leave it alone. A new scene still repaints there, so what
  // floats over it can follow. None while such a view moves over the canvas (a panel sliding
  // in): every repaint then takes the whole view, as a view drawn through a graphics effect
  // leaves traces where only parts beneath it are repainted.
  void setCovered(std::function<std::optional<QRegion>()> covered) {
    covered_ = std::move(covered);
  }

  // What lies beneath the view (the page's dot grid), painted over white in the view's logical
  // pixels over `size`. With it the canvas is opaque and lays it first: the view beneath it then
  // never repaints under a frame, and a running frame copies it with its still picture in one.
  void setBackground(std::function<void(QPainter&, QSizeF size)> paint);

  // Paints one frame into `p` as paintEvent does (the UI scale applied first).
  void paintFrame(QPainter& p);
  int framesPainted() const { return framesPainted_; }
  // Steps taken so far to make a new zoom's pictures.
  int refineSteps() const { return refineSteps_; }

  // Runs `work` that may wait a frame (a piece of a tick of the simulation): at once, unless the
  // frames are full of a new zoom (a moved view waiting for its frame, or the zoom's pictures
  // being made while the clock's frames run). Then it runs right after the next frame is
  // painted, in place of that frame's step of refining, so that the two never land in one
  // frame's time, or after the frame after, when that one lays the new zoom's pictures; at the
  // latest kHeldMostMs from now, or from the frame it then waits past, should no frame come. A
  // later call replaces work still held. Work handed over while held work runs runs with it (it
  // took the step's place already); work handed over while work runs at once waits for the next
  // frame as above, so the two never share a frame's time.
  void whenFrameAllows(std::function<void()> work);
  bool holdsWork() const { return bool(held_); }
  static constexpr int kHeldMostMs = 2 * TimerSource::kFrameIntervalMs;

  // Whether the view shows the pictures of the last zoom, scaled, while those of the new one are
  // made over the next frames.
  bool refining() const { return cache_.running().refining(); }
  // What the view shows under `region` (its own pixels), the flowing dashes left out, taken at
  // `resolution` of its pixels, blurred by `sigma` logical pixels and brought back to the
  // region's size. Cut from the pictures the last frame was laid from when it showed the current
  // view from kept pictures; drawn afresh otherwise (not running, a body turning, or not painted
  // since the view moved). `held`, a cut given before, comes back as it is while it still shows
  // what lies under the region: the same view, region and scale, and nothing drawn differently
  // there since.
  BlurredCut blurredCut(QRect region, double sigma, double resolution,
                        const BlurredCut& held = {}) const;

  // The clock's period: every animation drawn on the canvas repeats a whole number of times.
  static constexpr double kClockPeriodS = 168;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class CanvasProbe;
  void subscribe();
  void onSceneChanged();
  void onPendingChanged();
  void onViewMoved();
  void updateTicker();
  void waitForMinute();
  // The widget pixels that these world rectangles cover, on whole tiles.
  QRegion regionOf(const std::vector<QRectF>& areas) const;
  void updateWorld(const std::vector<QRectF>& areas);
  // A frame of the clock: what moves with it, but for what floats over the view.
  void updateFrame();
  void watchWindow();
  // Makes the next few pictures of a new zoom; repaints once they are all made.
  void refineStep();
  // The next refineStep() `ms` from now, in place of one that waits.
  void scheduleRefine(int ms);
  // Runs the work whenFrameAllows() held, if any.
  void runHeld();
  // Whether the next frame lays a new zoom's pictures, all made: its heaviest frame.
  bool nextFrameLaysZoom() const { return refining() && cache_.running().nextMade(); }
  // The background in device pixels at the current size and scale; null without one.
  const QImage* backgroundImage();

  CanvasSources sources_;
  TimerSource& timers_;
  bool showLabels_;
  GrowthAnimation growth_;
  CircuitPaintCache cache_;
  // For cuts drawn afresh: pictures of other sizes than the view's.
  mutable CircuitPaintCache cutCache_;
  mutable std::uint64_t cutSerials_ = 0;
  mutable int cutsDrawn_ = 0;  // cuts drawn afresh (tests)

  std::int64_t clockBaseMs_ = 0;  // clock time banked before the current ticker started
  std::int64_t tickerMs_ = 0;     // the current ticker's elapsed time
  bool frozen_ = false;
  std::optional<TimerHandle> frameTicker_;
  std::optional<TimerHandle> paceTicker_;  // a moved view's frames while the clock stands
  bool viewMoved_ = false;                 // the view moved since the last frame of either ticker
  std::optional<TimerHandle> minuteTimer_;
  std::optional<TimerHandle> refineTimer_;
  std::function<void()> held_;            // work waiting for the next frame
  std::optional<TimerHandle> heldTimer_;  // runs it
  bool heldPastLaying_ = false;           // it waits past the frame that lays a new zoom
  bool runningHeld_ = false;              // held work is running
  bool runningAtOnce_ = false;            // work that did not wait is running
  int refineBatch_;
  std::shared_ptr<const Scene> shownScene_;  // the scene the last repaints were asked for
  std::vector<QRectF> clockAreas_;           // what the clock moves in it
  std::optional<QRegion> clockRegion_;       // where that lies in the view now
  bool showsTimeOfDay_ = false;
  std::function<std::optional<QRegion>()> covered_;
  QWidget* watchedWindow_ = nullptr;
  std::function<void(QPainter&, QSizeF)> paintBackground_;
  QImage background_;
  double backgroundScale_ = 0;  // UI scale times device pixel ratio it was drawn at
  int framesPainted_ = 0;
  int refineSteps_ = 0;
  int stepsThisFrame_ = 0;                    // refining steps since the last frame
  std::optional<ViewportState> paintedView_;  // the view of the last frame
  QElapsedTimer frameStarted_;                // from the start of the last frame's paint

  Subscription simSub_, viewportSub_, pendingSub_, hoverSub_, growthSub_;
};

}  // namespace korvane
