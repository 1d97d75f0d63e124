#include "interaction/viewport_controller.h"

#include <QGuiApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "engine/clock.h"
#include "engine/number_text.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

void ViewportController::zoomTo(Point focal, double scale) {
  const double clamped =
      std::clamp(scale, ViewportNotifier::kMinScale, ViewportNotifier::kMaxScale);
  viewport_.set(viewport_.state().zoomedAbout(focal, clamped));
}

void ViewportController::zoomAboutStep(Point focal, double delta) {
  zoomTo(focal, roundTo(viewport_.state().scale + delta, 1));
}

void ViewportController::panBy(double dx, double dy) {
  const ViewportState& s = viewport_.state();
  viewport_.set(s.copyWith({.offsetX = s.offsetX + dx, .offsetY = s.offsetY + dy}));
}

void ViewportController::reset() { viewport_.set(ViewportState{}); }

namespace {

// Touch contacts carry their own ids (0 and up); the mouse is one pointer of its own.
constexpr int kMousePointerId = -1;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace

ViewportGestureLayer::ViewportGestureLayer(ViewportController& controller, QWidget* child,
                                           ViewportGestureCallbacks callbacks,
                                           ViewportGestureLayerOptions options, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      child_(child),
      cb_(std::move(callbacks)),
      timers_(options.timers ? *options.timers : TimerSource::system()),
      clock_(options.clock ? *options.clock : systemClock()) {
  // A click gives it the keys it pans with; Tab passes it by, as it has nothing to show.
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_AcceptTouchEvents);
  // Qt tells every hovering ancestor of the widget under the mouse, tracked or not, so the layer
  // follows the pointer over its whole area without touching the widgets inside it.
  setAttribute(Qt::WA_Hover);
  if (child_) {
    child_->setParent(this);
    child_->setGeometry(rect());
  }
}

ViewportGestureLayer::~ViewportGestureLayer() {
  stopAutoPan();
  longPress_.reset();
}

Point ViewportGestureLayer::toScreen(QPointF widgetPos) const {
  const double ui = UiScale::of(this);
  return {widgetPos.x() / ui, widgetPos.y() / ui};
}

Point ViewportGestureLayer::toWorld(Point screen) const {
  return controller_.viewport().state().screenToWorld(screen);
}

// --- Qt input --------------------------------------------------------------------------------

// The child's painted layers let the pointer through, so the child itself lies under every
// point of the canvas; anything else there is a control over the canvas.
bool ViewportGestureLayer::canvasAt(QPointF widgetPos) const {
  const QWidget* under = childAt(widgetPos.toPoint());
  return !under || under == child_;
}

bool ViewportGestureLayer::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      // What reaches the layer is what the widgets under the point left unhandled.
      handleMouse(static_cast<QMouseEvent*>(event));
      event->accept();
      return true;
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      if (canvasAt(wheel->position())) {
        scroll(toScreen(wheel->position()), wheel->angleDelta(), wheel->pixelDelta());
      }
      event->accept();
      return true;
    }
    case QEvent::HoverMove:
      handleHover(static_cast<QHoverEvent*>(event));
      return true;
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
      return true;  // the layer draws nothing that hovering changes
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      const bool mine = handleTouch(static_cast<QTouchEvent*>(event));
      event->setAccepted(mine);
      return mine;
    }
    case QEvent::Leave:
      hoverExit();
      break;
    case QEvent::ShortcutOverride: {
      // Space, Delete and Backspace are the canvas's while it has the focus.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Delete ||
          key->key() == Qt::Key_Backspace) {
        event->accept();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::event(event);
}

void ViewportGestureLayer::handleMouse(QMouseEvent* event) {
  heldButtons_ = event->buttons();
  const QInputDevice::DeviceType device = event->device()->type();
  const PointerKind kind = device == QInputDevice::DeviceType::Stylus ||
                                   device == QInputDevice::DeviceType::Airbrush ||
                                   device == QInputDevice::DeviceType::Puck
                               ? PointerKind::stylus
                               : PointerKind::mouse;
  // Touches arrive as touch events; the mouse events Qt makes of unhandled ones are not ours. A
  // stylus reaches widgets only as such mouse events.
  if (kind == PointerKind::mouse && (device == QInputDevice::DeviceType::TouchScreen ||
                                     event->source() == Qt::MouseEventSynthesizedByQt)) {
    return;
  }
  const Point pos = toScreen(event->position());
  const bool active = findPointer(kMousePointerId) != nullptr;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // A second button joining a held one changes nothing: one pointer, down until all lift.
      // A press on a control that the control left alone is still not the canvas's.
      if (!active && canvasAt(event->position()))
        pointerDown(kMousePointerId, pos, kind, event->buttons());
      break;
    case QEvent::MouseMove:
      // The grab keeps a press's moves coming here wherever the pointer goes.
      if (active && event->buttons() != Qt::NoButton) pointerMove(kMousePointerId, pos);
      break;
    case QEvent::MouseButtonRelease:
      if (active && event->buttons() == Qt::NoButton) pointerUp(kMousePointerId, pos, false);
      break;
    default:
      break;
  }
}

// A hover over the canvas is the canvas's; the pointer moving onto a control leaves the canvas,
// and the hover and its cursor end once.
void ViewportGestureLayer::handleHover(QHoverEvent* event) {
  const QPointF global = event->globalPosition();
  // Qt moves the mouse to a touch it turned into clicks on a control: that is not a hover.
  if (touchOnControlAt_ == global) return;
  touchOnControlAt_.reset();
  if (heldButtons_ != Qt::NoButton || QGuiApplication::mouseButtons() != Qt::NoButton ||
      findPointer(kMousePointerId)) {
    return;
  }
  if (canvasAt(event->position())) {
    overControl_ = false;
    hover(toScreen(event->position()));
  } else if (!overControl_) {
    overControl_ = true;
    hoverExit();
  }
}

bool ViewportGestureLayer::handleTouch(QTouchEvent* event) {
  if (event->type() == QEvent::TouchCancel) {
    const std::vector<ActivePointer> active = pointers_;
    for (const ActivePointer& p : active) {
      if (p.id != kMousePointerId) pointerUp(p.id, p.pos, true);
    }
    return true;
  }
  if (event->type() == QEvent::TouchBegin && event->pointCount() > 0 &&
      !canvasAt(event->point(0).position())) {
    // A touch that starts on anything over the canvas (a button, a field, a panel) is left to
    // it (Qt turns it into a click there).
    touchOnControlAt_ = event->point(0).globalPosition();
    return false;
  }
  // Every contact's new position first, so a pinch zooms once per event from where all the
  // fingers now are; then moves, new contacts and lifted ones, in that order.
  for (const QEventPoint& point : event->points()) {
    if (point.state() != QEventPoint::Updated) continue;
    if (ActivePointer* active = findPointer(point.id())) active->pos = toScreen(point.position());
  }
  for (const QEventPoint::State state :
       {QEventPoint::Updated, QEventPoint::Pressed, QEventPoint::Released}) {
    for (const QEventPoint& point : event->points()) {
      if (point.state() != state) continue;
      const Point pos = toScreen(point.position());
      if (state == QEventPoint::Updated) {
        pointerMove(point.id(), pos);
      } else if (state == QEventPoint::Pressed) {
        pointerDown(point.id(), pos, PointerKind::touch, Qt::LeftButton);
      } else {
        pointerUp(point.id(), pos, false);
      }
    }
  }
  return true;
}

void ViewportGestureLayer::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Space) {
    if (!event->isAutoRepeat()) spaceHeld_ = true;
    event->accept();
  } else if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !event->isAutoRepeat()) {
    if (cb_.onDelete) cb_.onDelete();
    event->accept();
  } else {
    event->ignore();
  }
}

void ViewportGestureLayer::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) spaceHeld_ = false;
    event->accept();
  } else {
    event->ignore();
  }
}

void ViewportGestureLayer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setFocus(Qt::OtherFocusReason);
}

void ViewportGestureLayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (child_) child_->setGeometry(rect());
}

void ViewportGestureLayer::requestFocus() { setFocus(Qt::MouseFocusReason); }

// --- The gesture rules -------------------------------------------------------------------------

ViewportGestureLayer::ActivePointer* ViewportGestureLayer::findPointer(int id) {
  const auto it = std::find_if(pointers_.begin(), pointers_.end(),
                               [id](const ActivePointer& p) { return p.id == id; });
  return it == pointers_.end() ? nullptr : &*it;
}

std::optional<std::string> ViewportGestureLayer::hitComponent(Point world) const {
  return cb_.hitTestComponent ? cb_.hitTestComponent(world) : std::nullopt;
}

std::optional<std::string> ViewportGestureLayer::hitWire(Point world) const {
  return cb_.hitTestWire ? cb_.hitTestWire(world) : std::nullopt;
}

std::optional<WireEnd> ViewportGestureLayer::hitTerminal(Point screen, PointerKind kind) const {
  return cb_.hitTestTerminal ? cb_.hitTestTerminal(screen, kind) : std::nullopt;
}

std::int64_t ViewportGestureLayer::nowMs() const { return clock_.nowMs(); }

void ViewportGestureLayer::pointerDown(int id, Point pos, PointerKind kind,
                                       Qt::MouseButtons buttons) {
  if (findPointer(id)) return;
  pointers_.push_back({id, pos});
  lastKind_ = kind;
  requestFocus();

  if (pointers_.size() >= 2) {
    longPress_.reset();
    stopAutoPan();
    if (mode_ == GestureMode::wire) {
      if (cb_.onWireCancel) cb_.onWireCancel();
      mode_ = GestureMode::none;
    } else if (mode_ == GestureMode::entity && dragStarted_) {
      endDragForPinch();
    }
    multiTouch_ = true;
    enterPinch();
    return;
  }

  pressPoint_ = pos;
  pressTimeMs_ = nowMs();
  moved_ = false;
  dragStarted_ = false;
  multiTouch_ = false;
  wasSelected_ = false;
  pressedComponent_.reset();
  pressedWire_.reset();
  panAnchor_.reset();
  decidePress(pos, kind, buttons);

  if (kind == PointerKind::touch) {
    longPress_ = timers_.singleShot(kLongPressMs, [this] { longPressFired(); });
  } else {
    longPress_.reset();
  }
}

void ViewportGestureLayer::decidePress(Point pos, PointerKind kind, Qt::MouseButtons buttons) {
  const bool primary = buttons.testFlag(Qt::LeftButton);
  const bool middle = buttons.testFlag(Qt::MiddleButton);
  if ((spaceHeld_ && primary) || middle) {
    mode_ = GestureMode::pan;
    panAnchor_ = pos;
    return;
  }
  if (const auto terminal = hitTerminal(pos, kind)) {
    mode_ = GestureMode::wire;
    if (cb_.onTerminalDown) cb_.onTerminalDown(*terminal);
    return;
  }
  const Point world = toWorld(pos);
  if (const auto wire = hitWire(world)) {
    mode_ = GestureMode::wireSelect;
    pressedWire_ = wire;
    return;
  }
  if (const auto component = hitComponent(world)) {
    pressedComponent_ = component;
    mode_ = GestureMode::entity;
    wasSelected_ = cb_.selectedId && cb_.selectedId() == component;
    if (cb_.onSelectComponent) cb_.onSelectComponent(*component);
    if (cb_.onComponentPointerDown) cb_.onComponentPointerDown(*component, wasSelected_);
    return;
  }
  if (primary || middle || kind == PointerKind::touch) {
    mode_ = GestureMode::pan;
    panAnchor_ = pos;
  } else {
    mode_ = GestureMode::none;
  }
}

void ViewportGestureLayer::pointerMove(int id, Point pos) {
  ActivePointer* pointer = findPointer(id);
  if (!pointer) return;
  pointer->pos = pos;

  if (mode_ == GestureMode::pinch) {
    if (pointers_.size() > 1 && pinchStartDistance_ > 0) {
      const Point a = pointers_[0].pos;
      const Point b = pointers_[1].pos;
      const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
      controller_.zoomTo(mid, pinchStartScale_ * distance(a, b) / pinchStartDistance_);
    }
    return;
  }
  if (mode_ == GestureMode::wire) {
    moved_ = true;
    lastPointer_ = pos;
    if (cb_.onWireUpdate) cb_.onWireUpdate(pos);
    updateAutoPan(pos);
    return;
  }
  if (!moved_) {
    if (pressPoint_ && distance(pos, *pressPoint_) < kDragThreshold) return;
    moved_ = true;
  }
  if (mode_ == GestureMode::pan && panAnchor_) {
    controller_.panBy(pos.x - panAnchor_->x, pos.y - panAnchor_->y);
    panAnchor_ = pos;
  } else if (mode_ == GestureMode::entity && pressedComponent_) {
    if (!dragStarted_) {
      dragStarted_ = true;
      if (cb_.onDragStart) cb_.onDragStart(*pressedComponent_, toWorld(pressPoint_.value_or(pos)));
      setCursorShape(Qt::ClosedHandCursor);
    }
    lastPointer_ = pos;
    if (cb_.onDragUpdate) cb_.onDragUpdate(toWorld(pos));
    updateAutoPan(pos);
  }
}

void ViewportGestureLayer::pointerUp(int id, Point pos, bool cancelled) {
  const auto it = std::find_if(pointers_.begin(), pointers_.end(),
                               [id](const ActivePointer& p) { return p.id == id; });
  if (it == pointers_.end()) return;
  pointers_.erase(it);
  if (pointers_.empty()) requestFocus();

  if (pointers_.size() >= 2) {
    enterPinch();
    return;
  }
  if (pointers_.size() == 1) {
    // A pinch goes on as a one-finger pan.
    mode_ = GestureMode::pan;
    panAnchor_ = pointers_.front().pos;
    return;
  }
  longPress_.reset();
  finishGesture(pos, cancelled);
}

void ViewportGestureLayer::finishGesture(Point pos, bool cancelled) {
  if (cb_.onPointerRelease) cb_.onPointerRelease();
  if (!multiTouch_) {
    if (mode_ == GestureMode::wire) {
      stopAutoPan();
      if (cancelled) {
        if (cb_.onWireCancel) cb_.onWireCancel();
      } else if (cb_.onWireComplete) {
        cb_.onWireComplete(pos);
      }
    } else if (moved_) {
      if (mode_ == GestureMode::entity && dragStarted_) {
        stopAutoPan();
        if (cb_.onDragEnd) cb_.onDragEnd();
        if (cursorShape_ == Qt::ClosedHandCursor) setCursorShape(Qt::ArrowCursor);
      }
    } else if (mode_ == GestureMode::wireSelect) {
      if (cb_.onWireTap) cb_.onWireTap(pressedWire_, pressPoint_);
    } else if (!pressedComponent_) {
      if (cb_.onWireTap) cb_.onWireTap(std::nullopt, std::nullopt);
      if (cb_.onSelect) cb_.onSelect(std::nullopt);
    } else if (cb_.onComponentTap) {
      const std::chrono::milliseconds duration{nowMs() - pressTimeMs_};
      cb_.onComponentTap(*pressedComponent_, duration, toWorld(pressPoint_.value_or(pos)),
                         wasSelected_);
    }
  }
  mode_ = GestureMode::none;
  panAnchor_.reset();
  pressedComponent_.reset();
  pressedWire_.reset();
  pressPoint_.reset();
}

void ViewportGestureLayer::enterPinch() {
  if (pointers_.size() < 2) return;
  pinchStartDistance_ = distance(pointers_[0].pos, pointers_[1].pos);
  pinchStartScale_ = controller_.viewport().state().scale;
  mode_ = GestureMode::pinch;
}

// A component being dragged when a second finger lands is put down properly (snapped, the
// circuit solved again) rather than left off the grid where the drag stopped.
void ViewportGestureLayer::endDragForPinch() {
  stopAutoPan();
  dragStarted_ = false;
  if (cb_.onDragEnd) cb_.onDragEnd();
  if (cursorShape_ == Qt::ClosedHandCursor) setCursorShape(Qt::ArrowCursor);
}

void ViewportGestureLayer::scroll(Point pos, QPoint angleDelta, QPoint pixelDelta) {
  const QPoint delta = angleDelta.isNull() ? pixelDelta : angleDelta;
  // The start and end marks of a touchpad scroll carry no movement at all: not a step.
  if (delta.isNull()) return;
  controller_.zoomAboutStep(pos, delta.y() > 0 ? +0.1 : -0.1);
}

void ViewportGestureLayer::longPressFired() {
  longPress_.reset();
  if (lastKind_ != PointerKind::touch || moved_ || pointers_.empty()) return;
  if (cb_.onLongPress) cb_.onLongPress(pointers_.front().pos);
}

// --- Hover and cursor --------------------------------------------------------------------------

void ViewportGestureLayer::hover(Point pos) {
  if (mode_ == GestureMode::wire) return;
  if (cb_.onHover) cb_.onHover(pos);
  setCursorShape(cursorFor(pos));
}

void ViewportGestureLayer::hoverExit() {
  if (cb_.onHoverExit) cb_.onHoverExit();
  setCursorShape(Qt::ArrowCursor);
}

Qt::CursorShape ViewportGestureLayer::cursorFor(Point pos) const {
  if (mode_ == GestureMode::entity && dragStarted_) return Qt::ClosedHandCursor;
  if ((cb_.isWiring && cb_.isWiring()) || hitTerminal(pos, PointerKind::mouse)) {
    return Qt::CrossCursor;
  }
  const Point world = toWorld(pos);
  if (hitWire(world)) return Qt::PointingHandCursor;
  if (hitComponent(world)) return Qt::OpenHandCursor;
  return Qt::ArrowCursor;
}

void ViewportGestureLayer::setCursorShape(Qt::CursorShape shape) {
  if (shape == cursorShape_) return;
  cursorShape_ = shape;
  setCursor(shape);
}

// --- Auto-pan ----------------------------------------------------------------------------------

void ViewportGestureLayer::updateAutoPan(Point pos) {
  const QSizeF size = UiScale::logicalSize(this);
  const auto axis = [](double v, double extent) {
    if (v < kAutoPanBand) return -kAutoPanSpeed;
    if (v > extent - kAutoPanBand) return kAutoPanSpeed;
    return 0.0;
  };
  autoPanVelocity_ = {axis(pos.x, size.width()), axis(pos.y, size.height())};
  if (autoPanVelocity_ == Point{}) {
    stopAutoPan();
  } else if (!autoPanTicker_) {
    lastTickMs_.reset();
    autoPanTicker_ = timers_.ticker([this](std::int64_t elapsedMs) { autoPanTick(elapsedMs); });
  }
}

void ViewportGestureLayer::stopAutoPan() {
  autoPanTicker_.reset();
  lastTickMs_.reset();
}

void ViewportGestureLayer::autoPanTick(std::int64_t elapsedMs) {
  if (!lastTickMs_) {
    lastTickMs_ = elapsedMs;
    return;
  }
  const double dt = static_cast<double>(elapsedMs - *lastTickMs_) / 1000.0;
  lastTickMs_ = elapsedMs;
  controller_.panBy(-autoPanVelocity_.x * dt, -autoPanVelocity_.y * dt);
  if (mode_ == GestureMode::entity && dragStarted_ && cb_.onDragUpdate) {
    cb_.onDragUpdate(toWorld(lastPointer_));
  }
}

}  // namespace korvane
