/*
 * Feeds made-up mouse, wheel, key and touch input to a gesture layer in a shown window and records
 * what the layer reports. The constructor builds the page and hands the layer the callbacks from
 * record(), which write to the two logs and answer from the public members a test fills in. Mouse
 * events share one path that remembers the held buttons and the grabbing widget from one event to
 * the next, so a press stays in force until its release. Points come in as logical units and are
 * scaled to pixels before delivery.
 */
#include "support/interaction/gesture_harness.h"

#include <QtTest/qtestspontaneevent.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <cmath>

#include "engine/number_text.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/ui_scale.h"

namespace korvane::testing {

std::string pointText(Point p) {
  // Whole numbers without a fraction, so scripted expectations read as the points they name.
  const auto number = [](double v) {
    // The bound keeps the cast within long long; 3.0 reads "3", while 2.5, infinities and NaN go
    // to doubleText.
    return std::trunc(v) == v && std::abs(v) < 1e15 ? std::to_string(static_cast<long long>(v))
                                                    : doubleText(v);
  };
  return "(" + number(p.x) + ", " + number(p.y) + ")";
}

namespace {

std::string text(Point p) { return pointText(p); }
std::string text(const std::optional<std::string>& s) { return s.value_or("none"); }
std::string text(const std::optional<Point>& p) { return p ? text(*p) : "none"; }
// A bare string literal passed to text() would land here, since pointer to bool beats the
// conversion to an optional string.
std::string text(bool b) { return b ? "true" : "false"; }
std::string text(const WireEnd& end) { return end.id + "." + end.tid; }
std::string text(PointerKind kind) {
  return kind == PointerKind::touch ? "touch" : kind == PointerKind::stylus ? "stylus" : "mouse";
}

QPointingDevice* touchScreen() {
  // Made on first use and shared by all harnesses in the process.
  static QPointingDevice* device = QTest::createTouchDevice();
  return device;
}

}  // namespace

std::string GestureCall::text() const { return name + "(" + args + ")"; }

GestureHarness::GestureHarness(Options options) : uiScale_(options.uiScale) {
  const QPoint corner = pixels({options.logicalSize.width(), options.logicalSize.height()});
  const QSize size(corner.x(), corner.y());
  UiScale::setFactor(&host, options.uiScale);
  // The extra 30 pixels hold the field below the layer and are not scaled: 400 x 300 at scale 1.5
  // gives a host of 600 x 480.
  host.resize(size.width(), size.height() + 30);

  stack = new QWidget;
  zoomButton = new QPushButton("+", stack);
  // In pixels too, so at scale 2 the button covers only the last 20 logical points of the width.
  zoomButton->setGeometry(size.width() - 40, 0, 40, 40);
  QObject::connect(zoomButton, &QPushButton::clicked, [this] { ++buttonClicks; });
  // The controller, timers and clock are declared before host, so they outlive it and the child
  // widgets it deletes.
  layer = new ViewportGestureLayer(controller, stack, record(), {&timers, &clock}, &host);
  layer->setGeometry(0, 0, size.width(), size.height());
  field = new QLineEdit(&host);
  field->setGeometry(0, size.height(), size.width(), 30);

  host.show();
  // Keys go to the focus widget, which needs an active window, hence the activation and the waits.
  QApplication::setActiveWindow(&host);
  (void)QTest::qWaitForWindowExposed(&host);
  (void)QTest::qWaitForWindowActive(&host);
}

// Runs while host still exists, as members are destroyed only after this body.
GestureHarness::~GestureHarness() { UiScale::setFactor(&host, 1); }

// Notifications and questions go to separate logs, so a test can compare the calls exactly,
// however often the layer asks something in between.
ViewportGestureCallbacks GestureHarness::record() {
  // The callbacks below copy this helper and the next, which are locals gone once record()
  // returns.
  const auto log = [this](const char* name, std::string args = {}) {
    calls.push_back({name, std::move(args)});
  };
  const auto ask = [this](const char* name, std::string args) {
    queries.push_back({name, std::move(args)});
  };
  // Edges count as inside, so where boxes 0 to 10 and 10 to 20 meet, x = 10 hits the one listed
  // first.
  const auto boxAt = [](const std::vector<std::pair<std::string, QRectF>>& boxes,
                        Point world) -> std::optional<std::string> {
    for (const auto& [id, box] : boxes) {
      if (box.contains(world.x, world.y)) return id;
    }
    return std::nullopt;
  };
  ViewportGestureCallbacks cb;
  cb.hitTestComponent = [this, ask, boxAt](Point world) {
    ask("hitTestComponent", text(world));
    return boxAt(components, world);
  };
  cb.hitTestWire = [this, ask, boxAt](Point world) {
    ask("hitTestWire", text(world));
    return boxAt(wires, world);
  };
  cb.onWireTap = [log](std::optional<std::string> id, std::optional<Point> screen) {
    log("onWireTap", text(id) + ", " + text(screen));
  };
  cb.onDragStart = [log](const std::string& id, Point world) {
    log("onDragStart", id + ", " + text(world));
  };
  cb.onDragUpdate = [log](Point world) { log("onDragUpdate", text(world)); };
  cb.onDragEnd = [log] { log("onDragEnd"); };
  cb.onSelect = [log](std::optional<std::string> id) { log("onSelect", text(id)); };
  cb.onComponentTap = [log](const std::string& id, std::chrono::milliseconds duration, Point world,
                            bool wasSelected) {
    log("onComponentTap", id + ", " + std::to_string(duration.count()) + "ms, " + text(world) +
                              ", " + text(wasSelected));
  };
  cb.onComponentPointerDown = [log](const std::string& id, bool wasSelected) {
    log("onComponentPointerDown", id + ", " + text(wasSelected));
  };
  cb.onPointerRelease = [log] { log("onPointerRelease"); };
  cb.onSelectComponent = [log](const std::string& id) { log("onSelectComponent", id); };
  // The answer does not follow onSelect, which is only logged; a test that needs the selection to
  // change sets it itself. The same holds for isWiring.
  cb.selectedId = [this, ask] {
    ask("selectedId", {});
    return selected;
  };
  cb.onDelete = [log] { log("onDelete"); };
  cb.hitTestTerminal = [this, ask](Point screen, PointerKind kind) -> std::optional<WireEnd> {
    ask("hitTestTerminal", text(screen) + ", " + text(kind));
    const double radius = kind == PointerKind::touch ? 20 : 14;
    std::optional<WireEnd> best;
    // Starting from the radius lets one comparison both limit the reach and find the nearest. A
    // terminal 15 points away is hit by touch but not by mouse or stylus, and on a tie the earlier
    // one stays.
    double bestDistance = radius;
    for (const auto& [end, at] : terminals) {
      const double d = std::hypot(at.x - screen.x, at.y - screen.y);
      if (d < bestDistance) {
        best = end;
        bestDistance = d;
      }
    }
    return best;
  };
  cb.onTerminalDown = [log](const WireEnd& end) { log("onTerminalDown", text(end)); };
  cb.onWireUpdate = [log](Point screen) { log("onWireUpdate", text(screen)); };
  cb.onWireComplete = [log](Point screen) { log("onWireComplete", text(screen)); };
  cb.onWireCancel = [log] { log("onWireCancel"); };
  cb.onHover = [log](Point screen) { log("onHover", text(screen)); };
  cb.onHoverExit = [log] { log("onHoverExit"); };
  cb.isWiring = [this, ask] {
    ask("isWiring", {});
    return wiring;
  };
  cb.onLongPress = [log](Point screen) { log("onLongPress", text(screen)); };
  return cb;
}

std::vector<std::string> GestureHarness::texts() const {
  std::vector<std::string> out;
  for (const GestureCall& c : calls) out.push_back(c.text());
  return out;
}

std::vector<std::string> GestureHarness::names() const {
  std::vector<std::string> out;
  for (const GestureCall& c : calls) out.push_back(c.name);
  return out;
}

// Empties the logs only; scripted answers, held buttons, the grab and buttonClicks stay.
void GestureHarness::clear() {
  calls.clear();
  queries.clear();
}

// Rounds halves away from zero: (10.5, 3) at scale 1.5 is (15.75, 4.5), so (16, 5).
QPoint GestureHarness::pixels(Point p, double uiScale) {
  return {static_cast<int>(std::lround(p.x * uiScale)),
          static_cast<int>(std::lround(p.y * uiScale))};
}

void GestureHarness::sendMouse(QEvent::Type type, Point p, Qt::MouseButton button) {
  const QPoint at = layer->mapTo(&host, pixels(p));
  // While a button is held, events keep going to the widget that took the press, even when the
  // point has left it.
  QWidget* target = grabber_;
  if (!target) {
    target = host.childAt(at);
    if (!target) target = &host;
  }
  // The held buttons change before the event is built, because Qt's buttons() includes the button
  // on its press and leaves it out on its release. The target is already chosen, so the last
  // release still reaches the grabber.
  if (type == QEvent::MouseButtonPress) {
    held_ |= button;
    grabber_ = target;
  } else if (type == QEvent::MouseButtonRelease) {
    held_ &= ~button;
    // With two buttons down, the grab ends at the second release.
    if (held_ == Qt::NoButton) grabber_ = nullptr;
  }
  QMouseEvent event(type, target->mapFrom(&host, QPointF(at)), host.mapToGlobal(QPointF(at)),
                    button, held_, QApplication::keyboardModifiers(),
                    mouseDevice ? mouseDevice : QPointingDevice::primaryPointingDevice());
  // Grows by 10 per mouse event, apart from the fake clock, so advance() does not change it.
  event.setTimestamp(timestamp_ += 10);
  // Marks the event as coming from the window system. It then goes through notify(), as
  // sendEvent() would clear the mark.
  QSpontaneKeyEvent::setSpontaneous(&event);
  QApplication::instance()->notify(target, &event);
}

void GestureHarness::press(Point p, Qt::MouseButton button) {
  sendMouse(QEvent::MouseButtonPress, p, button);
}

void GestureHarness::move(Point p) { sendMouse(QEvent::MouseMove, p, Qt::NoButton); }

void GestureHarness::release(Point p, Qt::MouseButton button) {
  sendMouse(QEvent::MouseButtonRelease, p, button);
}

void GestureHarness::click(Point p, Qt::MouseButton button) {
  press(p, button);
  release(p, button);
}

void GestureHarness::leave() {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(layer, &event);
}

// Passes the held buttons along, so a wheel turn during a drag carries them.
void GestureHarness::wheel(Point p, QPoint angleDelta, QPoint pixelDelta) {
  wheelAt(&host, layer->mapTo(&host, pixels(p)), angleDelta, Qt::NoModifier, pixelDelta, held_);
}

void GestureHarness::sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat) {
  QWidget* target = QApplication::focusWidget();
  // Without a focus widget the key is dropped silently.
  if (!target) return;
  // The event carries no text, so a field sees the key but gets no character to insert.
  QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
  QSpontaneKeyEvent::setSpontaneous(&event);
  QApplication::instance()->notify(target, &event);
}

void GestureHarness::keyPress(Qt::Key key, bool autoRepeat) {
  sendKey(QEvent::KeyPress, key, autoRepeat);
}

void GestureHarness::keyRelease(Qt::Key key, bool autoRepeat) {
  sendKey(QEvent::KeyRelease, key, autoRepeat);
}

// Points given to the sequence are widget pixels, so logical ones go through pixels() first.
QTest::QTouchEventWidgetSequence GestureHarness::touch() {
  return QTest::touchEvent(layer, touchScreen());
}

}  // namespace korvane::testing
