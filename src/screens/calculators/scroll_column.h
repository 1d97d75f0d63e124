// The scrolling content of a calculator screen: a column centred in the page and at most a
// given width, whose children the screen places by hand (so shadows may reach past them). It
// takes its height for its width and has the scroll area ask again whenever its content or the
// UI scale changes.
#pragma once

#include <QWidget>

namespace korvane {

class ScrollColumn : public QWidget {
 public:
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(width, false); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  // `maxWidth`: logical pixels, the width of the preferred size.
  explicit ScrollColumn(double maxWidth, QWidget* parent = nullptr);

  // Places the children for `width` (when `apply`) and returns the content's height.
  virtual int place(int width, bool apply) const = 0;
  // The UI scale changed (before the children are placed again).
  virtual void scaleChanged() {}

  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double maxWidth_;
};

}  // namespace korvane
