#include "ui/kit/loop_while_seen.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

namespace korvane {

LoopWhileSeen::LoopWhileSeen(QWidget* widget, QVariantAnimation* loop)
    : LoopWhileSeen(widget, [loop = QPointer<QVariantAnimation>(loop)](bool run) {
        if (!loop) return;
        // Only a loop its owner started is held and let go again.
        if (!run && loop->state() == QAbstractAnimation::Running) loop->pause();
        if (run && loop->state() == QAbstractAnimation::Paused) loop->resume();
      }) {
  connect(loop, &QVariantAnimation::valueChanged, this, &LoopWhileSeen::frame);
  connect(loop, &QObject::destroyed, this, &QObject::deleteLater);  // nothing left to watch for
}

LoopWhileSeen::LoopWhileSeen(QWidget* widget, Switch onSwitch)
    : QObject(widget), widget_(widget), onSwitch_(std::move(onSwitch)) {
  widget->installEventFilter(this);
}

bool LoopWhileSeen::canBeSeen(const QWidget* widget, QMargins reach) {
  if (!widget || !widget->isVisible()) return false;
  const QWidget* window = widget->window();
  if (window->isMinimized()) return false;
  if (const QWindow* handle = window->windowHandle(); handle && !handle->isExposed()) return false;
  // Each ancestor clips what lies inside it to its own rectangle.
  QRect area = widget->rect().marginsAdded(reach);
  for (const QWidget* w = widget; w != window; w = w->parentWidget()) {
    area.translate(w->pos());
    area &= w->parentWidget()->rect();
    if (area.isEmpty()) return false;
  }
  return true;
}

void LoopWhileSeen::frame() {
  if (!running_ || !widget_) return;
  // Restoring a minimised window may only show its kept pixels again, without a paint: the
  // window's own state change tells then.
  if (QWidget* window = widget_->window(); window != window_) {
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    window->installEventFilter(this);
  }
  if (!canBeSeen(widget_, reach_)) setRunning(false);
}

void LoopWhileSeen::painted() {
  if (!running_) setRunning(true);
}

bool LoopWhileSeen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_) {
    if (event->type() == QEvent::Paint) painted();
    if (event->type() == QEvent::Hide && running_) setRunning(false);
  }
  if (watched == window_ && event->type() == QEvent::WindowStateChange && !running_ &&
      canBeSeen(widget_, reach_)) {
    setRunning(true);
  }
  return QObject::eventFilter(watched, event);
}

void LoopWhileSeen::setRunning(bool run) {
  running_ = run;
  if (onSwitch_) onSwitch_(run);
}

}  // namespace korvane
