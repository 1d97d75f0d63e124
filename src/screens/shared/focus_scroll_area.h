// A page's scroll area that follows the keyboard: a control that a key moves the focus to, from
// inside the area or from outside it (a sidebar entry), comes into view with the least scroll
// that shows it whole. Qt's own keeps 50 pixels beyond it, measures an edit by its cursor and
// misses a focus that comes from outside; a click scrolls nothing.
#pragma once

#include <QScrollArea>

namespace korvane {

// The scroll value of `area` that shows rows `top` to `bottom` of its widget with the least move
// from where it stands, or puts `top` at the top when they are taller than the view. It may lie
// past the present range while the widget is still growing.
int scrollShowing(const QScrollArea* area, int top, int bottom);

class FocusScrollArea : public QScrollArea {
 public:
  explicit FocusScrollArea(QWidget* parent = nullptr);
  ~FocusScrollArea() override;

 protected:
  bool focusNextPrevChild(bool next) override;

 private:
  void follow(QWidget* old, QWidget* now);
  void reveal(QWidget* focused);
};

}  // namespace korvane
