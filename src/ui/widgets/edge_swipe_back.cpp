#include "ui/widgets/edge_swipe_back.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>

namespace korvane {

EdgeSwipeBack::EdgeSwipeBack(QWidget* child, std::function<void()> onBack, EdgeSwipeOptions options)
    : QObject(child), child_(child), onBack_(std::move(onBack)), options_(options) {
  setObjectName("edge_swipe_back");
  // The application sees the press wherever in the child's subtree it lands; a filter on the
  // child alone would miss presses on its descendants.
  qApp->installEventFilter(this);
}

EdgeSwipeBack::~EdgeSwipeBack() { qApp->removeEventFilter(this); }

void EdgeSwipeBack::setEnabled(bool enabled) {
  options_.enabled = enabled;
  if (!enabled) tracking_ = false;
}

bool EdgeSwipeBack::inChild(QObject* target) const {
  auto* widget = qobject_cast<QWidget*>(target);
  return child_ && widget && (widget == child_ || child_->isAncestorOf(widget));
}

bool EdgeSwipeBack::eventFilter(QObject* watched, QEvent* event) {
  if (!options_.enabled) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      if (!inChild(watched)) break;
      const auto* e = static_cast<QMouseEvent*>(event);
      // An ignored press travels up to the parents and passes here again: the same press.
      const QWidget* window = child_->window();
      const double x = window->mapFromGlobal(e->globalPosition()).x();
      tracking_ = x <= options_.edgeWidth;
      start_ = e->globalPosition();
      moved_ = {};
      break;
    }
    case QEvent::MouseMove: {
      if (!tracking_) break;
      // Measured from the press, so a move that reaches several widgets counts once.
      moved_ = static_cast<QMouseEvent*>(event)->globalPosition() - start_;
      break;
    }
    case QEvent::MouseButtonRelease: {
      if (!tracking_) break;
      tracking_ = false;
      moved_ = static_cast<QMouseEvent*>(event)->globalPosition() - start_;
      if (moved_.x() >= options_.minDistance && moved_.x() > std::abs(moved_.y()) && onBack_) {
        auto back = onBack_;  // going back may close the page, and this with it
        back();
      }
      break;
    }
    case QEvent::TouchCancel:
      tracking_ = false;
      break;
    default:
      break;
  }
  return false;
}

}  // namespace korvane
