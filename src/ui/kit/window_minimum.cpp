#include "ui/kit/window_minimum.h"

#include <QEvent>
#include <QWidget>

namespace korvane {

WindowMinimum::WindowMinimum(QWidget* window, QSize outer)
    : QObject(window), window_(window), outer_(outer) {
  window_->installEventFilter(this);
  followFrame();
}

bool WindowMinimum::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
        followFrame();
        break;
      case QEvent::Resize:
        followFrame();
        holdSize();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

// The window's own minimum leaves room for the frame the window manager draws around it.
void WindowMinimum::followFrame() {
  const QSize frame = window_->frameGeometry().size() - window_->geometry().size();
  const QSize inner = (outer_ - frame).expandedTo(QSize(0, 0));
  if (window_->minimumSize() != inner) window_->setMinimumSize(inner);
}

void WindowMinimum::holdSize() {
  if (window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
    return;
  }
  const QSize size = window_->size();
  const QSize held = size.expandedTo(window_->minimumSize());
  // A manager that sets the same small size again has the last word: asking once is enough.
  if (held == size || size == refused_) return;
  refused_ = size;
  window_->resize(held);
}

}  // namespace korvane
