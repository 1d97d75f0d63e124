// Zoom and pan of the canvas view, and the layer over the canvas stack that turns pointer, wheel
// and key input into view changes or calls of the workspace's canvas, wiring and simulation
// operations.
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas/viewport.h"
#include "core/timer_source.h"
#include "engine/models/component.h"
#include "engine/models/wire.h"

class QHoverEvent;
class QKeyEvent;
class QMouseEvent;
class QTouchEvent;

namespace korvane {

class Clock;

// Every change goes through the notifier's set, which clamps the scale.
class ViewportController {
 public:
  explicit ViewportController(ViewportNotifier& viewport) : viewport_(viewport) {}

  ViewportNotifier& viewport() const { return viewport_; }

  // The scale clamped to the notifier's range, the world point under `focal` kept in place.
  void zoomTo(Point focal, double scale);
  // scale + delta brought to the nearest tenth (halves away from zero), so steps land on tenths.
  void zoomAboutStep(Point focal, double delta);
  void zoomInCenter(Point focal) { zoomAboutStep(focal, +0.1); }
  void zoomOutCenter(Point focal) { zoomAboutStep(focal, -0.1); }
  void panBy(double dx, double dy);
  void reset();

 private:
  ViewportNotifier& viewport_;
};

enum class GestureMode { none, pan, wire, wireSelect, entity, pinch };

enum class PointerKind { mouse, touch, stylus };

// What the layer asks and tells the workspace. Screen points are the layer's logical points
// (its pixels divided by the UI scale in force); world points are screen points under the view
// current at that moment. An unset function answers none (or false) and does nothing.
struct ViewportGestureCallbacks {
  std::function<std::optional<std::string>(Point world)> hitTestComponent;
  std::function<std::optional<std::string>(Point world)> hitTestWire;
  std::function<void(std::optional<std::string> wireId, std::optional<Point> screen)> onWireTap;
  std::function<void(const std::string& id, Point world)> onDragStart;
  std::function<void(Point world)> onDragUpdate;
  std::function<void()> onDragEnd;
  std::function<void(std::optional<std::string> id)> onSelect;
  std::function<void(const std::string& id, std::chrono::milliseconds pressDuration, Point world,
                     bool wasSelected)>
      onComponentTap;
  std::function<void(const std::string& id, bool wasSelected)> onComponentPointerDown;
  std::function<void()> onPointerRelease;
  std::function<void(const std::string& id)> onSelectComponent;
  std::function<std::optional<std::string>()> selectedId;
  std::function<void()> onDelete;
  std::function<std::optional<WireEnd>(Point screen, PointerKind kind)> hitTestTerminal;
  std::function<void(const WireEnd& terminal)> onTerminalDown;
  std::function<void(Point screen)> onWireUpdate;
  std::function<void(Point screen)> onWireComplete;
  std::function<void()> onWireCancel;
  std::function<void(Point screen)> onHover;
  std::function<void()> onHoverExit;
  std::function<bool()> isWiring;
  std::function<void(Point screen)> onLongPress;
};

struct ViewportGestureLayerOptions {
  // The long-press timer and the auto-pan frames; null means TimerSource::system().
  TimerSource* timers = nullptr;
  // Press durations; null means the system clock.
  const Clock* clock = nullptr;
};

// The parent of the canvas stack. Its mouse, stylus, wheel and touch input is what the widgets
// inside leave unhandled, and one hit test decides whose it is: where `child` itself lies under
// the point (its painted layers let the pointer through) it is the canvas's; a press, wheel,
// touch or hover over a widget on top of it (a button, a panel) is that widget's alone. A press
// decides for the moves and the release that follow it. The layer holds the keyboard focus for
// Space, Delete and Backspace.
class ViewportGestureLayer : public QWidget {
 public:
  static constexpr double kDragThreshold = 3;   // logical points
  static constexpr double kAutoPanBand = 30;    // logical points from an edge
  static constexpr double kAutoPanSpeed = 120;  // logical points a second
  static constexpr int kLongPressMs = 500;

  // `child` (the canvas stack) becomes the layer's child and fills it.
  ViewportGestureLayer(ViewportController& controller, QWidget* child,
                       ViewportGestureCallbacks callbacks, ViewportGestureLayerOptions options = {},
                       QWidget* parent = nullptr);
  ~ViewportGestureLayer() override;

  QWidget* child() const { return child_; }
  GestureMode mode() const { return mode_; }
  bool spaceHeld() const { return spaceHeld_; }
  Qt::CursorShape cursorShape() const { return cursorShape_; }
  bool autoPanning() const { return autoPanTicker_.has_value(); }
  int activePointerCount() const { return static_cast<int>(pointers_.size()); }
  // A point of this widget (its own pixels) in logical points.
  Point toScreen(QPointF widgetPos) const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct ActivePointer {
    int id;
    Point pos;
  };

  // Qt input, in the layer's own pixels.
  bool canvasAt(QPointF widgetPos) const;
  void handleMouse(QMouseEvent* event);
  void handleHover(QHoverEvent* event);
  bool handleTouch(QTouchEvent* event);

  // The gesture rules, in logical points.
  void pointerDown(int id, Point pos, PointerKind kind, Qt::MouseButtons buttons);
  void pointerMove(int id, Point pos);
  void pointerUp(int id, Point pos, bool cancelled);
  void decidePress(Point pos, PointerKind kind, Qt::MouseButtons buttons);
  void finishGesture(Point pos, bool cancelled);
  void enterPinch();
  void endDragForPinch();
  void scroll(Point pos, QPoint angleDelta, QPoint pixelDelta);
  void hover(Point pos);
  void hoverExit();
  Qt::CursorShape cursorFor(Point pos) const;
  void setCursorShape(Qt::CursorShape shape);
  void longPressFired();
  void updateAutoPan(Point pos);
  void stopAutoPan();
  void autoPanTick(std::int64_t elapsedMs);
  void requestFocus();

  Point toWorld(Point screen) const;
  ActivePointer* findPointer(int id);
  std::optional<std::string> hitComponent(Point world) const;
  std::optional<std::string> hitWire(Point world) const;
  std::optional<WireEnd> hitTerminal(Point screen, PointerKind kind) const;
  std::int64_t nowMs() const;

  ViewportController& controller_;
  QPointer<QWidget> child_;
  ViewportGestureCallbacks cb_;
  TimerSource& timers_;
  const Clock& clock_;

  std::vector<ActivePointer> pointers_;  // in the order they went down
  GestureMode mode_ = GestureMode::none;
  std::optional<Point> pressPoint_;
  std::int64_t pressTimeMs_ = 0;
  std::optional<std::string> pressedComponent_;
  std::optional<std::string> pressedWire_;
  bool moved_ = false;
  bool dragStarted_ = false;
  bool multiTouch_ = false;
  bool wasSelected_ = false;
  std::optional<Point> panAnchor_;
  double pinchStartDistance_ = 0;
  double pinchStartScale_ = 1;
  Point lastPointer_;
  PointerKind lastKind_ = PointerKind::mouse;
  bool spaceHeld_ = false;
  Qt::CursorShape cursorShape_ = Qt::ArrowCursor;
  Point autoPanVelocity_;
  std::optional<TimerHandle> autoPanTicker_;
  std::optional<std::int64_t> lastTickMs_;
  std::optional<TimerHandle> longPress_;
  // The mouse hovers a widget over the canvas, not the canvas.
  bool overControl_ = false;
  // The buttons of the last mouse event that reached the layer: no hover while one is held.
  Qt::MouseButtons heldButtons_;
  // Where a touch left to a control began (global pixels): the mouse Qt makes of it is no hover.
  std::optional<QPointF> touchOnControlAt_;
};

}  // namespace korvane
