/*
 * Steps Qt's animations by hand and counts what a window's widgets do meanwhile. The driver
 * installs itself when made, and advanceBy() alternates between delivering posted events and
 * running one frame. The probe filters the events of the whole application and keeps those of its
 * window, so the application and the window must both outlive it.
 */
#include "support/ui/idle_probe.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>

#include "support/ui/widget_testing.h"

namespace korvane::testing {

FakeAnimationDriver::FakeAnimationDriver() { install(); }

FakeAnimationDriver::~FakeAnimationDriver() { uninstall(); }

void FakeAnimationDriver::advanceBy(int ms, int frameMs) {
  // Time moves in whole frames: 20 ms at 16 ms a frame runs two. frameMs must be above zero for
  // the loop to end.
  for (int done = 0; done < ms; done += frameMs) {
    flushEvents();
    if (isRunning()) {
      elapsed_ += frameMs;
      advanceAnimation();
    }
  }
  flushEvents();
}

void FakeAnimationDriver::start() {
  ++starts_;
  elapsed_ = 0;  // the animation system counts from each start
  QAnimationDriver::start();
}

void FakeAnimationDriver::stop() { QAnimationDriver::stop(); }

IdleProbe::IdleProbe(QWidget* window) : window_(window) {
  QCoreApplication::instance()->installEventFilter(this);
}

IdleProbe::~IdleProbe() { QCoreApplication::instance()->removeEventFilter(this); }

void IdleProbe::flushPosted() { flushEvents(); }

void IdleProbe::clear() {
  paints_.clear();
  layoutRequests_ = 0;
}

int IdleProbe::activeTimers() const {
  auto* dispatcher = QAbstractEventDispatcher::instance();
  int count = dispatcher->registeredTimers(window_).size();
  for (QObject* child : window_->findChildren<QObject*>()) {
    count += dispatcher->registeredTimers(child).size();
  }
  return count;
}

bool IdleProbe::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // isAncestorOf() holds only within one window, so a popup that is a window itself is not
  // counted.
  const bool ours = widget && (widget == window_ || window_->isAncestorOf(widget));
  if (ours && event->type() == QEvent::Paint) {
    const QRect local = static_cast<QPaintEvent*>(event)->region().boundingRect();
    // A region starting at (5, 5) in a widget placed at (10, 20) is recorded from (15, 25).
    paints_.push_back({widget, QRect(widget->mapTo(window_, local.topLeft()), local.size())});
  }
  if (ours && event->type() == QEvent::LayoutRequest) ++layoutRequests_;
  return QObject::eventFilter(watched, event);
}

}  // namespace korvane::testing
