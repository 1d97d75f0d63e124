// The canvas area of the simulator page and its layers, bottom to top: the gesture layer over
// the dot grid, the circuit canvas, the live panel and the zoom column; the terminal tooltip;
// the wire-delete bubble; the tap-to-place layer. The area takes library cards dropped on it.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "core/notifier.h"
#include "core/timer_source.h"

namespace korvane {

class AppPrefsNotifier;
class CircuitCanvas;
class Clock;
class SimPanel;
class SimulatorPageState;
class TapToPlaceLayer;
class TerminalTooltip;
class ViewportGestureLayer;

struct CanvasStackOptions {
  bool isMobile = false;
  bool showDesktopSimPanel = true;
  // The canvas's frames, the gesture layer's long press; null means TimerSource::system().
  TimerSource* timers = nullptr;
  const Clock* clock = nullptr;  // press durations; null means the system clock
};

// The white ground with the dot grid, under the circuit.
class DotGridView : public QWidget {
 public:
  explicit DotGridView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The grid drawn once per size and scale: the canvas above repaints every frame.
  QPixmap cache_;
  QSize cacheSize_;
  double cacheScale_ = 0;
};

class CanvasStack : public QWidget {
 public:
  // `page` must outlive the stack.
  CanvasStack(SimulatorPageState& page, CanvasStackOptions options = {}, QWidget* parent = nullptr);
  ~CanvasStack() override;

  CircuitCanvas* canvas() const { return canvas_; }
  ViewportGestureLayer* gestureLayer() const { return gestures_; }
  DotGridView* dotGrid() const { return grid_; }
  TapToPlaceLayer* tapLayer() const { return tapLayer_; }
  QWidget* wireDeleteBubble() const;
  SimPanel* simPanel() const { return simPanel_; }
  TerminalTooltip* terminalTooltip() const { return tooltip_; }
  // A point of this widget (its own pixels) in the area's logical coordinates.
  QPointF toLogical(QPointF widgetPos) const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutCanvasLayer();
  void placeBubble();
  void followPrefs();
  void reportSize();

  SimulatorPageState& page_;
  CanvasStackOptions options_;
  ViewportGestureLayer* gestures_ = nullptr;
  QWidget* layer_ = nullptr;  // the gesture layer's child: grid, canvas, panel, zoom column
  DotGridView* grid_ = nullptr;
  CircuitCanvas* canvas_ = nullptr;
  SimPanel* simPanel_ = nullptr;
  QWidget* zoomColumn_ = nullptr;
  TerminalTooltip* tooltip_ = nullptr;
  QWidget* bubble_ = nullptr;
  TapToPlaceLayer* tapLayer_ = nullptr;
  AppPrefsNotifier* prefs_ = nullptr;
  Subscription prefsSub_, bubbleSimSub_, viewportSub_, anchorSub_;
};

}  // namespace korvane
