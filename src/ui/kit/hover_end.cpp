/*
 * Filters the application's mouse moves between watch() and stop(), and tests each move's global
 * position against the target's rectangle. A move outside it, or one while the target is hidden,
 * ends the watch and calls `ended_`.
 */
#include "ui/kit/hover_end.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <utility>

namespace korvane {

HoverEnd::HoverEnd(QWidget* target, std::function<void()> ended)
    : QObject(target), target_(target), ended_(std::move(ended)) {}

void HoverEnd::watch() {
  if (watching_) return;
  watching_ = true;
  qApp->installEventFilter(this);
}

void HoverEnd::stop() {
  if (!watching_) return;
  watching_ = false;
  qApp->removeEventFilter(this);
}

bool HoverEnd::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::MouseMove || !target_) return false;
  const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
  const QPoint local = target_->mapFromGlobal(global).toPoint();
  if (target_->isVisible() && target_->rect().contains(local)) return false;
  // Stopped first, so that `ended_` may call watch() again.
  stop();
  if (ended_) ended_();
  return false;
}

}  // namespace korvane
