// Ends a widget's hover look once the pointer is seen anywhere outside it. Qt misses the leave of
// a widget that only a synthetic enter reached (an overlay closing over it, a page rearranged
// under a still pointer): the next move elsewhere goes to the widget that had the pointer before,
// so the hover fill would stay on until the pointer came back.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace korvane {

class HoverEnd : public QObject {
 public:
  // `target` calls watch() when it takes its hover look; `ended` runs once the pointer moves
  // outside it without a leave, and the watch stops (a leave stops it too: call stop()).
  HoverEnd(QWidget* target, std::function<void()> ended);
  void watch();
  void stop();
  bool watching() const { return watching_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> target_;
  std::function<void()> ended_;
  bool watching_ = false;
};

}  // namespace korvane
