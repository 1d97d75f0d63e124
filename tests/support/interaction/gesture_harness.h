// A gesture layer over a stand-in canvas stack, its 22 callbacks bound to a log of calls with
// scripted hit-test answers, and input delivered as the window system would: mouse, wheel and
// key events to the widget under the point (or holding the grab, or the focus), touches through
// a test touch screen. Time moves only with advance().
#pragma once

#include <QLineEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/viewport.h"
#include "interaction/viewport_controller.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"

namespace korvane::testing {

// "(x, y)" as the log writes points.
std::string pointText(Point p);

struct GestureCall {
  std::string name;
  std::string args;
  // "name(args)"
  std::string text() const;
};

class GestureHarness {
 public:
  struct Options {
    QSizeF logicalSize{400, 300};  // the layer's size in logical points
    double uiScale = 1;            // carried by the page around the layer
  };
  GestureHarness() : GestureHarness(Options{}) {}
  explicit GestureHarness(Options options);
  ~GestureHarness();
  GestureHarness(const GestureHarness&) = delete;
  GestureHarness& operator=(const GestureHarness&) = delete;

  // --- Scripted answers (boxes in world units, terminals at screen points) ---
  std::vector<std::pair<std::string, QRectF>> components;  // the first containing box is hit
  std::vector<std::pair<std::string, QRectF>> wires;
  // Hit strictly within 14 points (20 for touch) of the screen point, the nearest first.
  std::vector<std::pair<WireEnd, Point>> terminals;
  std::optional<std::string> selected;  // what selectedId answers
  bool wiring = false;                  // what isWiring answers

  // --- The log ---
  std::vector<GestureCall> calls;          // the 16 notifications, in order
  std::vector<GestureCall> queries;        // the 6 questions, in order
  std::vector<std::string> texts() const;  // calls as "name(args)"
  std::vector<std::string> names() const;
  void clear();

  // --- Input at logical points of the layer ---
  void press(Point p, Qt::MouseButton button = Qt::LeftButton);
  void move(Point p);  // with the held buttons; a hover without
  void release(Point p, Qt::MouseButton button = Qt::LeftButton);
  void click(Point p, Qt::MouseButton button = Qt::LeftButton);
  void leave();
  void wheel(Point p, QPoint angleDelta, QPoint pixelDelta = {});
  // To the application's focus widget, passed on to its parents while ignored, as Qt does.
  void keyPress(Qt::Key key, bool autoRepeat = false);
  void keyRelease(Qt::Key key, bool autoRepeat = false);
  // A touch sequence on the layer; each call of commit() (or its end) delivers one event.
  QTest::QTouchEventWidgetSequence touch();
  static QPoint pixels(Point p, double uiScale);
  QPoint pixels(Point p) const { return pixels(p, uiScale_); }

  void advance(int ms) { timers.advance(ms); }
  const ViewportState& view() const { return viewport.state(); }

  FakeClock clock;
  FakeTimerSource timers{&clock};
  ViewportNotifier viewport;
  ViewportController controller{viewport};
  QWidget host;                       // the page
  QWidget* stack = nullptr;           // the canvas stack under the layer
  QPushButton* zoomButton = nullptr;  // a button of the stack, at its top right corner
  ViewportGestureLayer* layer = nullptr;
  QLineEdit* field = nullptr;  // a field of the page outside the layer
  int buttonClicks = 0;
  // The device the mouse events come from (a stylus reaches widgets as mouse events of its own);
  // null means the core pointer.
  const QPointingDevice* mouseDevice = nullptr;

 private:
  ViewportGestureCallbacks record();
  void sendMouse(QEvent::Type type, Point p, Qt::MouseButton button);
  void sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat);

  double uiScale_;
  Qt::MouseButtons held_;
  QWidget* grabber_ = nullptr;
  quint64 timestamp_ = 1000;
};

}  // namespace korvane::testing
