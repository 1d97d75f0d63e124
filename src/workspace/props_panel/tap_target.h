// What the panel's small controls share: a press and release of the primary button inside the
// control is a tap, and the pointer over it sets a hovered flag. A control narrows where a press
// counts and what a press and a release do.
#pragma once

#include <QWidget>
#include <functional>

namespace korvane {

class TapTarget : public QWidget {
 public:
  bool hovered() const { return hovered_; }
  bool pressed() const { return pressed_; }

 protected:
  explicit TapTarget(std::function<void()> onTap, QWidget* parent = nullptr);

  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
  bool hasTap() const { return bool(onTap_); }

  // Where a press counts; the whole widget by default.
  virtual bool takesPressAt(QPointF) const { return true; }
  virtual void pressDown() {}
  // The release of a press that counted; by default a tap when it ends inside.
  virtual void pressUp(bool inside);
  // The press ends without a release (the pointer left, the control went away).
  void cancelPress() { pressed_ = false; }
  virtual void hoverChanged() { update(); }

  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace korvane
