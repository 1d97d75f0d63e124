#include "ui/navigation/navigator_view.h"

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "ui/kit/ui_scale.h"

namespace korvane {

namespace transitions {

RouteTransition fade() {
  return {"fade", RouteTransition::Effect::fade, 200, 300, anim::kEaseInOut};
}
RouteTransition simulatorFade() {
  return {"simulator fade", RouteTransition::Effect::fade, 250, 300, anim::kEaseInOut};
}
RouteTransition tabFrame() {
  return {"tab frame", RouteTransition::Effect::slideRight, 0, 220, anim::kEaseOut};
}
RouteTransition toolkitDefault() {
  return {"toolkit default", RouteTransition::Effect::fade, 300, 300, anim::kEaseInOut};
}

}  // namespace transitions

// Paints the leaving page's snapshot over the page that is now on top. Pages are opaque, so
// fading the old picture out over the new page looks the same as fading the new page in.
class NavigatorView::Cover : public QWidget {
 public:
  Cover(QPixmap snapshot, RouteTransition::Effect effect, QWidget* parent)
      : QWidget(parent), snapshot_(std::move(snapshot)), effect_(effect) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void setProgress(double t) {
    t_ = t;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (effect_ == RouteTransition::Effect::slideRight) {
      p.drawPixmap(QPointF(t_ * width(), 0), snapshot_);
    } else {
      p.setOpacity(std::clamp(1.0 - t_, 0.0, 1.0));
      p.drawPixmap(QPointF(0, 0), snapshot_);
    }
  }

 private:
  QPixmap snapshot_;
  RouteTransition::Effect effect_;
  double t_ = 0;
};

void releaseFocusFrom(QWidget* leaving) {
  QWidget* focus = QApplication::focusWidget();
  if (leaving && focus && (focus == leaving || leaving->isAncestorOf(focus))) focus->clearFocus();
}

NavigatorView::NavigatorView(TimerSource& timers, QWidget* parent)
    : QWidget(parent), timers_(timers) {}

NavigatorView::~NavigatorView() = default;

QWidget* NavigatorView::topPage() const { return pages_.empty() ? nullptr : pages_.back().widget; }

void NavigatorView::setPages(std::vector<Page> pages) {
  QWidget* oldTop = topPage();
  const RouteTransition oldTransition =
      pages_.empty() ? RouteTransition{} : pages_.back().transition;
  QWidget* newTop = pages.empty() ? nullptr : pages.back().widget;
  const bool back = oldTop && std::any_of(pages_.begin(), pages_.end() - 1,
                                          [&](const Page& p) { return p.widget == newTop; });
  pages_ = std::move(pages);
  for (const auto& page : pages_) {
    if (page.widget->parentWidget() != this) {
      page.widget->setParent(this);
      UiScale::refresh(page.widget);  // built without a parent: its widgets take the zoom now
    }
    page.widget->setGeometry(rect());
  }
  if (oldTop == newTop) return;
  // The snapshot is taken while the old top is still shown, before anything is hidden. A stack
  // left empty (its tab starts afresh at its next visit) has nothing to run a transition for.
  if (oldTop && newTop) {
    if (back) {
      startTransition(oldTop, oldTransition, false);
    } else {
      startTransition(oldTop, pages_.back().transition, true);
    }
  }
  releaseFocusFrom(oldTop);
  for (const auto& page : pages_) page.widget->setVisible(page.widget == newTop);
  if (oldTop && oldTop != newTop && std::none_of(pages_.begin(), pages_.end(), [&](const Page& p) {
        return p.widget == oldTop;
      })) {
    oldTop->hide();
  }
  if (cover_) cover_->raise();
}

void NavigatorView::startTransition(QWidget* leaving, const RouteTransition& transition,
                                    bool forward) {
  finishTransition();
  const int ms = anim::scaledDuration(forward ? transition.forwardMs : transition.backwardMs);
  last_ = {transition.name, forward, ms};
  if (ms <= 0 || transition.effect == RouteTransition::Effect::none) return;
  if (forward && transition.effect == RouteTransition::Effect::slideRight) return;
  auto* cover = new Cover(leaving->grab(), transition.effect, this);
  cover->setGeometry(rect());
  cover->show();
  cover_ = cover;
  const auto curve = transition.curve;
  frames_ = timers_.ticker([this, ms, curve](std::int64_t elapsedMs) {
    if (cover_)
      static_cast<Cover*>(cover_.data())->setProgress(curve.valueAt(double(elapsedMs) / ms));
  });
  end_ = timers_.singleShot(ms, [this] { finishTransition(); });
}

void NavigatorView::finishTransition() {
  frames_.cancel();
  end_.cancel();
  delete cover_.data();
}

void NavigatorView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const auto& page : pages_) page.widget->setGeometry(rect());
  if (cover_) cover_->setGeometry(rect());
}

}  // namespace korvane
