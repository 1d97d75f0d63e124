/*
 * Installs an application-wide event filter that waits for a paint event at `root` or a
 * descendant, then hands the step to a zero timer. The watch is the root's child, so it goes with
 * the root.
 */
#include "ui/kit/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace korvane {

namespace {

// Watches the application's events until the first paint inside its root, then goes.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget* root, std::function<void()> step)
      : QObject(root), root_(root), step_(std::move(step)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (root_ && (widget == root_ || root_->isAncestorOf(widget))) {
        // Removed at once, since deleteLater() works only from the event loop and a second paint
        // would queue the moved-out step.
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, root_, std::move(step_));
        deleteLater();
      }
    }
    return false;
  }

 private:
  QPointer<QWidget> root_;
  std::function<void()> step_;
};

}  // namespace

void afterFirstPaint(QWidget* root, std::function<void()> step) {
  new FirstPaintWatch(root, std::move(step));
}

}  // namespace korvane
