#include "canvas/circuit_canvas.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <utility>

#include "canvas/component_render/timer_renderer.h"
#include "canvas/device_pixels.h"
#include "canvas/frame_areas.h"
#include "ui/kit/animation.h"
#include "ui/kit/frame_threads.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/box_blur.h"

namespace korvane {

// ---- growth ----

void GrowthAnimation::runTo(bool forward) {
  const double target = forward ? 1 : 0;
  if (!running() && progress_ == target) return;
  if (running() && forward_ == forward) return;
  frames_.reset();
  end_.reset();
  forward_ = forward;
  durationMs_ = anim::scaledDuration(kDurationMs);
  if (durationMs_ <= 0) {
    finish();
    return;
  }
  from_ = progress_;
  const int remainingMs =
      static_cast<int>(std::ceil(std::abs(target - progress_) * durationMs_ - 1e-9));
  frames_ = timers_.ticker([this](std::int64_t elapsedMs) { step(elapsedMs); });
  end_ = timers_.singleShot(remainingMs, [this] { finish(); });
}

double GrowthAnimation::value() const { return anim::kEaseOut.valueAt(progress_); }

void GrowthAnimation::step(std::int64_t elapsedMs) {
  const double moved = static_cast<double>(elapsedMs) / durationMs_;
  progress_ = std::clamp(forward_ ? from_ + moved : from_ - moved, 0.0, 1.0);
  changed_.notifyListeners();
}

void GrowthAnimation::finish() {
  progress_ = forward_ ? 1 : 0;
  frames_.reset();
  end_.reset();
  changed_.notifyListeners();
}

// ---- canvas ----

CircuitCanvas::CircuitCanvas(CanvasSources sources, CircuitCanvasOptions options, QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      timers_(options.timers ? *options.timers : TimerSource::system()),
      showLabels_(options.showLabels),
      growth_(timers_),
      refineBatch_(std::max(1, options.refineBatch)) {
  cache_.running().setProgressiveZoom(true);
  cache_.running().setHoldsFinishedSet(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setFocusPolicy(Qt::NoFocus);
  growthSub_ = growth_.frames().addListener([this] { update(); });
  subscribe();
  onSceneChanged();
  if (sources_.pending && sources_.pending->pending()) growth_.runTo(true);
}

CircuitCanvas::~CircuitCanvas() {
  // Subscriptions and timers first, so nothing calls back into a half-destroyed view.
  simSub_.reset();
  viewportSub_.reset();
  pendingSub_.reset();
  hoverSub_.reset();
  growthSub_.reset();
  frameTicker_.reset();
  paceTicker_.reset();
  minuteTimer_.reset();
  refineTimer_.reset();
  heldTimer_.reset();
  held_ = nullptr;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

void CircuitCanvas::subscribe() {
  auto repaint = [this] { update(); };
  simSub_ = sources_.sim ? sources_.sim->addListener([this] { onSceneChanged(); }) : Subscription();
  viewportSub_ = sources_.viewport ? sources_.viewport->addListener([this] { onViewMoved(); })
                                   : Subscription();
  hoverSub_ = sources_.hover ? sources_.hover->addListener(repaint) : Subscription();
  pendingSub_ = sources_.pending ? sources_.pending->addListener([this] { onPendingChanged(); })
                                 : Subscription();
}

void CircuitCanvas::onViewMoved() {
  clockRegion_.reset();
  // A drag or a wheel spin sends events faster than a display shows frames: a moved view
  // repaints once a display frame, with the clock's frame while it runs, else on a ticker of
  // its own that the first move starts with a frame at once and a frame without a move ends.
  if (frameTicker_ || paceTicker_) {
    viewMoved_ = true;
    return;
  }
  update();
  paceTicker_ = timers_.ticker([this](std::int64_t) {
    if (viewMoved_) {
      viewMoved_ = false;
      update();
    } else {
      paceTicker_.reset();
    }
  });
}

void CircuitCanvas::setSources(CanvasSources sources) {
  sources_ = sources;
  subscribe();
  shownScene_.reset();
  onSceneChanged();
  growth_.runTo(sources_.pending && sources_.pending->pending());
  update();
}

void CircuitCanvas::onSceneChanged() {
  std::shared_ptr<const Scene> scene = sources_.sim ? sources_.sim->sharedScene() : nullptr;
  if (!scene) return;
  // A tick that only changes live state repaints where it draws differently; anything else
  // repaints the whole view.
  const auto changed = changedAreas(shownScene_, scene);
  if (changed) {
    updateWorld(*changed);
  } else {
    update();
  }
  // A tick moves nothing: the clock's areas change only where something starts or stops moving.
  if (!changed || !sameClockParts(shownScene_, scene)) {
    clockAreas_ = clockAreas(*scene);
    clockRegion_.reset();
  }
  showsTimeOfDay_ = showsTimeOfDay(*scene);
  shownScene_ = std::move(scene);
  updateTicker();
}

namespace {
constexpr int kDirtyTile = 16;  // pixels
}  // namespace

QRegion CircuitCanvas::regionOf(const std::vector<QRectF>& areas) const {
  if (areas.empty() || !sources_.viewport) return {};
  const ViewportState& v = sources_.viewport->state();
  const double ui = uiScale();
  const QTransform toWidget = QTransform::fromScale(v.scale, v.scale) *
                              QTransform::fromTranslate(v.offsetX, v.offsetY) *
                              QTransform::fromScale(ui, ui);
  std::vector<QRect> rects;
  rects.reserve(areas.size());
  // A pixel more on each side for antialiasing that reaches into the next pixel.
  for (const QRectF& area : areas) {
    rects.push_back(wholePixels(toWidget.mapRect(area), rect()).adjusted(-1, -1, 1, 1));
  }
  // On whole tiles: far fewer rectangles for the window system to merge than one per run of
  // every flowing wire, for little more area.
  return tiledRegion(rects, rect(), kDirtyTile);
}

void CircuitCanvas::updateWorld(const std::vector<QRectF>& areas) {
  if (covered_ && !covered_()) {
    update();
    return;
  }
  const QRegion region = regionOf(areas);
  if (!region.isEmpty()) update(region);
}

void CircuitCanvas::updateFrame() {
  // A new zoom's pictures, all made, show over the whole view: the clock's region alone would
  // leave the rest as the preview showed it.
  if (nextFrameLaysZoom()) {
    update();
    return;
  }
  const std::optional<QRegion> covered = covered_ ? covered_() : QRegion();
  if (!covered) {
    update();
    return;
  }
  if (!clockRegion_) clockRegion_ = regionOf(clockAreas_);
  const QRegion region = *clockRegion_ - *covered;
  if (!region.isEmpty()) update(region);
}

void CircuitCanvas::onPendingChanged() {
  growth_.runTo(sources_.pending->pending());
  update();
}

void CircuitCanvas::setShowLabels(bool show) {
  if (show == showLabels_) return;
  showLabels_ = show;
  update();
}

double CircuitCanvas::clock() const {
  // On the grid of display frames, as a display's own frame times fall: the dashes then stand
  // where they stood a whole number of frames earlier, and the painter keeps those frames.
  const auto frames = std::llround(static_cast<double>(clockBaseMs_ + tickerMs_) *
                                   TimerSource::kFramesPerSecond / 1000.0);
  return std::fmod(static_cast<double>(frames) / TimerSource::kFramesPerSecond, kClockPeriodS);
}

void CircuitCanvas::freezeClock(double t) {
  frozen_ = true;
  frameTicker_.reset();
  viewMoved_ = false;  // the repaint below shows it
  tickerMs_ = 0;
  clockBaseMs_ = std::llround(std::fmod(std::max(0.0, t), kClockPeriodS) * 1000.0);
  update();
}

void CircuitCanvas::unfreezeClock() {
  frozen_ = false;
  updateTicker();
}

void CircuitCanvas::updateTicker() {
  const bool minimised = window() && window()->isMinimized();
  const bool seen = !frozen_ && isVisible() && !minimised;
  if (!seen || !showsTimeOfDay_) {
    minuteTimer_.reset();
  } else if (!minuteTimer_) {
    waitForMinute();
  }
  const bool want = seen && !clockAreas_.empty();
  if (want == frameTicker_.has_value()) return;
  if (want) {
    paceTicker_.reset();  // the clock's frames carry a moved view from now on
    frameTicker_ = timers_.ticker([this](std::int64_t elapsedMs) {
      tickerMs_ = elapsedMs;
      if (viewMoved_) {
        viewMoved_ = false;
        update();
      } else {
        updateFrame();
      }
    });
  } else {
    frameTicker_.reset();
    if (viewMoved_) {
      viewMoved_ = false;
      update();
    }
    clockBaseMs_ = (clockBaseMs_ + tickerMs_) % static_cast<std::int64_t>(kClockPeriodS * 1000);
    tickerMs_ = 0;
  }
}

void CircuitCanvas::waitForMinute() {
  const TimeOfDay now = timeSwitchClock().localTimeOfDay();
  const int ms = (60 - std::clamp(now.second, 0, 59)) * 1000;
  minuteTimer_ = timers_.singleShot(ms, [this] {
    minuteTimer_.reset();
    update();
    updateTicker();
  });
}

void CircuitCanvas::watchWindow() {
  QWidget* w = window();
  if (w == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = w;
  if (w && w != this) w->installEventFilter(this);
}

void CircuitCanvas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchWindow();
  updateTicker();
}

void CircuitCanvas::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  cache_.running().dropKeptFrames();
  updateTicker();
}

bool CircuitCanvas::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange) updateTicker();
  return QWidget::eventFilter(watched, event);
}

bool CircuitCanvas::event(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) updateTicker();
  if (event->type() == QEvent::ParentChange) watchWindow();
  if (event->type() == UiScale::changedEvent() || event->type() == QEvent::Resize) {
    clockRegion_.reset();
    update();
  }
  return QWidget::event(event);
}

double CircuitCanvas::uiScale() const { return UiScale::of(this); }

QPointF CircuitCanvas::widgetToWorld(QPointF widgetPos) const {
  const double ui = uiScale();
  const Point w =
      sources_.viewport->state().screenToWorld({widgetPos.x() / ui, widgetPos.y() / ui});
  return {w.x, w.y};
}

QPointF CircuitCanvas::worldToWidget(QPointF world) const {
  const double ui = uiScale();
  const Point s = sources_.viewport->state().worldToScreen({world.x(), world.y()});
  return {s.x * ui, s.y * ui};
}

void CircuitCanvas::setBackground(std::function<void(QPainter&, QSizeF)> paint) {
  paintBackground_ = std::move(paint);
  background_ = QImage();
  setAttribute(Qt::WA_OpaquePaintEvent, bool(paintBackground_));
  update();
}

const QImage* CircuitCanvas::backgroundImage() {
  if (!paintBackground_) return nullptr;
  const double ui = uiScale();
  const double dpr = devicePixelRatioF();
  const QSize pixels(static_cast<int>(std::ceil(width() * dpr)),
                     static_cast<int>(std::ceil(height() * dpr)));
  if (background_.size() != pixels || backgroundScale_ != ui * dpr) {
    background_ = QImage(pixels, QImage::Format_RGB32);
    background_.fill(Qt::white);
    QPainter g(&background_);
    g.scale(ui * dpr, ui * dpr);
    paintBackground_(g, QSizeF(width() / ui, height() / ui));
    backgroundScale_ = ui * dpr;
  }
  return &background_;
}

namespace {

// Whether two asks of a cut are of the same view, region, scale and blur.
bool sameCutAsked(const BlurredCut::From& a, const BlurredCut::From& b) {
  return a.view == b.view && a.region == b.region && a.scale == b.scale && a.sigma == b.sigma &&
         a.resolution == b.resolution;
}

}  // namespace

BlurredCut CircuitCanvas::blurredCut(QRect region, double sigma, double resolution,
                                     const BlurredCut& held) const {
  if (!sources_.sim || !sources_.viewport || !sources_.pending || !sources_.hover) return {};
  const double ui = uiScale();
  const double dpr = devicePixelRatioF();
  const ViewportState& view = sources_.viewport->state();
  std::shared_ptr<const Scene> scene = sources_.sim->sharedScene();
  const RunningFrames& running = cache_.running();
  BlurredCut::From from{
      scene, view, region, ui * dpr, sigma, resolution, running.shownSerial(view)};
  // A cut of the kept pictures holds by their serial alone, so it keeps no old scene alive: the
  // holder that lets a scene go last frees its every part, and a cut lets go within a frame.
  if (from.kept) from.scene.reset();
  // The region with what its blur reaches into, in device pixels.
  const int reach = static_cast<int>(std::ceil(3 * sigma * ui * dpr)) + 4;
  const QRect whole(0, 0, static_cast<int>(std::ceil(width() * dpr)),
                    static_cast<int>(std::ceil(height() * dpr)));
  const QRect area = QRectF(QPointF(region.topLeft()) * dpr, QSizeF(region.size()) * dpr)
                         .toAlignedRect()
                         .adjusted(-reach, -reach, reach, reach) &
                     whole;
  if (held.serial != 0 && !held.picture.isNull() && sameCutAsked(held.from, from) &&
      held.from.kept.has_value() == from.kept.has_value()) {
    bool holds = false;
    if (from.kept) {
      holds = !running.changedSince(*held.from.kept, area);
    } else if (const auto changed = changedAreas(held.from.scene, scene)) {
      // Drawn afresh: only what a new scene draws differently under the region counts.
      const Point corner = view.screenToWorld({region.left() / ui, region.top() / ui});
      const QRectF world(corner.x, corner.y, region.width() / ui / view.scale,
                         region.height() / ui / view.scale);
      holds = std::none_of(changed->begin(), changed->end(),
                           [&](const QRectF& a) { return a.intersects(world); });
    }
    if (holds) {
      BlurredCut same = held;
      same.from = std::move(from);
      return same;
    }
  }
  QImage picture(region.size(), QImage::Format_ARGB32_Premultiplied);
  if (area.isEmpty()) {
    picture.fill(Qt::transparent);
    return {std::move(picture), ++cutSerials_, std::move(from)};
  }
  const double k = resolution / dpr;
  const QSize size(std::max(1, int(std::ceil(area.width() * k))),
                   std::max(1, int(std::ceil(area.height() * k))));
  QImage small;
  if (from.kept) {
    // Cut at half size by nearest pixels and then smoothed down: a cut of every pixel costs a
    // copy of the region four times over, and its detail goes under the blur anyway.
    small = running.cut(area, view, std::min(1.0, 2 * k))
                ->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  } else {
    // Drawn at the cut's resolution: its detail goes under the blur anyway.
    small = QImage(size, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::white);
    QPainter p(&small);
    p.scale(k, k);
    p.translate(-area.topLeft());
    p.scale(ui * dpr, ui * dpr);
    const CircuitPainter painter(*sources_.sim, clock(), *sources_.viewport, *sources_.pending,
                                 *sources_.hover, growth_.value(), showLabels_, &cutCache_);
    painter.paint(p, QSizeF(width() / ui, height() / ui));
    p.end();
    ++cutsDrawn_;
  }
  boxBlur(small, sigma * ui * resolution, frameParts());
  const QRectF target(QPointF(area.topLeft()) / dpr - QPointF(region.topLeft()),
                      QSizeF(area.size()) / dpr);
  // Each band clears its own rows: a new picture's first touch of its pages is most of a
  // clear's cost, shared out so.
  paintInBands(picture, [&](QPainter& up, QRect band) {
    up.setCompositionMode(QPainter::CompositionMode_Source);
    up.fillRect(band, Qt::transparent);
    up.setCompositionMode(QPainter::CompositionMode_SourceOver);
    up.setRenderHint(QPainter::SmoothPixmapTransform);
    up.drawImage(target, small);
  });
  return {std::move(picture), ++cutSerials_, std::move(from)};
}

void CircuitCanvas::paintFrame(QPainter& p) {
  frameStarted_.start();
  if (!sources_.sim || !sources_.viewport || !sources_.pending || !sources_.hover) return;
  const double ui = uiScale();
  p.save();
  p.setClipRect(rect());
  p.scale(ui, ui);
  CircuitPainter painter(*sources_.sim, clock(), *sources_.viewport, *sources_.pending,
                         *sources_.hover, growth_.value(), showLabels_, &cache_);
  painter.setBackground(backgroundImage());
  painter.paint(p, QSizeF(width() / ui, height() / ui));
  p.restore();
  ++framesPainted_;
  // A zoom's next pictures are made in a step right after each frame (in place of a step that
  // waits), one to a frame, so the step fills what the frame leaves of its time and holds none
  // back.
  stepsThisFrame_ = 0;
  // A frame that shows a moved view has carried the move and a new preview (and the panels'
  // backdrop cut afresh), and work held for a frame takes its step: the next frame asks for the
  // next step then, and this one only stands in should none be painted. A step would be lost
  // on a moving view anyway: what it makes is for the view it was made for.
  const ViewportState& view = sources_.viewport->state();
  const bool moved = paintedView_ && !(*paintedView_ == view);
  paintedView_ = view;
  if (held_) {
    // The next frame lays a zoom's new pictures and the panels' backdrops cut from them, the
    // heaviest frame of a zoom: held work waits past it too, once.
    if (nextFrameLaysZoom() && !heldPastLaying_) {
      heldPastLaying_ = true;
      heldTimer_ = timers_.singleShot(kHeldMostMs, [this] { runHeld(); });
    } else {
      heldTimer_ = timers_.singleShot(0, [this] { runHeld(); });
    }
  }
  if (refining()) scheduleRefine(held_ || moved ? 2 * TimerSource::kFrameIntervalMs : 0);
}

void CircuitCanvas::whenFrameAllows(std::function<void()> work) {
  // Work handed over by held work runs with it, in the step's place it took.
  if ((!frameTicker_ && !paceTicker_) || runningHeld_) {
    work();
    return;
  }
  // With nothing to wait for it runs at once; what it hands over waits for the next frame.
  if (!runningAtOnce_ && !viewMoved_ && !refining()) {
    const QScopedValueRollback<bool> running(runningAtOnce_, true);
    work();
    return;
  }
  held_ = std::move(work);
  heldPastLaying_ = false;
  heldTimer_ = timers_.singleShot(kHeldMostMs, [this] { runHeld(); });
}

void CircuitCanvas::runHeld() {
  heldTimer_.reset();
  // Taken out first: a later call may hold new work.
  const std::function<void()> work = std::exchange(held_, nullptr);
  if (!work) return;
  const QScopedValueRollback<bool> running(runningHeld_, true);
  work();
}

void CircuitCanvas::scheduleRefine(int ms) {
  refineTimer_ = timers_.singleShot(ms, [this] {
    refineTimer_.reset();
    refineStep();
  });
}

void CircuitCanvas::refineStep() {
  if (!sources_.sim || !sources_.viewport || !sources_.pending || !sources_.hover) return;
  // A frame has shown the view by other means meanwhile (laid the next set, or gone back to the
  // kept view): a step now would only start pictures of a view that needs none.
  if (!refining()) return;
  const double ui = uiScale();
  const double dpr = devicePixelRatioF();
  CircuitPainter painter(*sources_.sim, clock(), *sources_.viewport, *sources_.pending,
                         *sources_.hover, growth_.value(), showLabels_, &cache_);
  painter.setBackground(backgroundImage());
  ++refineSteps_;
  ++stepsThisFrame_;
  // The frame, the rest of its window's repaint (a panel's backdrop), what landed after it (a
  // tick of the simulation) and this step share a frame's time: the step takes what is left of
  // kFrameWorkNs since the frame began, at most kStepNs and at least kLeastStepNs (a band or a
  // picture is made whatever it costs, so a zoom is made however busy the frames are). Room is
  // left for a tick that lands after the step and for the next frame, which the window shows
  // with the step's time in it (a preview frame, 3 to 6 ms on a full-screen view).
  constexpr std::int64_t kStepNs = 5'000'000;
  constexpr std::int64_t kFrameWorkNs = 6'000'000;
  constexpr std::int64_t kLeastStepNs = 1'000'000;
  constexpr int kStepsPerFrame = 1;
  std::int64_t stepNs = kStepNs;
  if (frameTicker_ && frameStarted_.isValid()) {
    stepNs = std::clamp<std::int64_t>(kFrameWorkNs - frameStarted_.nsecsElapsed(), kLeastStepNs,
                                      kStepNs);
  }
  const bool done = painter.refine(QTransform::fromScale(ui * dpr, ui * dpr),
                                   QSizeF(width() / ui, height() / ui), refineBatch_, stepNs);
  if (done) {
    // The clock's next frame shows the new zoom (updateFrame()): a frame of its own now would be
    // a second one within a display frame, right after the step.
    if (!frameTicker_) update();
  } else if (frameTicker_ && stepsThisFrame_ < kStepsPerFrame) {
    scheduleRefine(0);
  } else if (frameTicker_) {
    // The clock's next frame asks for the next steps; this one only stands in should no frame
    // be painted (nothing of the view flowing where it shows).
    scheduleRefine(2 * TimerSource::kFrameIntervalMs);
  } else {
    // No frames to give way to: a turn later, after input.
    scheduleRefine(1);
  }
}

void CircuitCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintFrame(p);
}

}  // namespace korvane
