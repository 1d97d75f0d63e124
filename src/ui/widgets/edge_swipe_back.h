// Going back with a drag from the left edge of the window: a press within the edge band that
// then moves far enough to the right, more across than up or down, calls onBack. It only
// watches: every event still reaches the widget it was meant for.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace korvane {

struct EdgeSwipeOptions {
  bool enabled = true;
  double edgeWidth = 24;    // window pixels from the left edge where a swipe may start
  double minDistance = 70;  // window pixels to the right
};

class EdgeSwipeBack : public QObject {
 public:
  // Watches presses on `child` and its descendants; lives as long as `child`.
  EdgeSwipeBack(QWidget* child, std::function<void()> onBack, EdgeSwipeOptions options = {});
  ~EdgeSwipeBack() override;

  void setEnabled(bool enabled);
  bool enabled() const { return options_.enabled; }
  bool tracking() const { return tracking_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool inChild(QObject* target) const;

  QPointer<QWidget> child_;
  std::function<void()> onBack_;
  EdgeSwipeOptions options_;
  bool tracking_ = false;
  QPointF start_;  // global position of the press
  QPointF moved_;  // accumulated movement since the press
};

}  // namespace korvane
