#include "screens/shared/focus_scroll_area.h"

#include <QApplication>
#include <QScrollBar>
#include <algorithm>

#include "ui/kit/last_press.h"

namespace korvane {

FocusScrollArea::FocusScrollArea(QWidget* parent) : QScrollArea(parent) {
  connect(qApp, &QApplication::focusChanged, this, &FocusScrollArea::follow);
}

// Before the children go: a control that loses the focus as it is deleted must not reach an
// area that is no longer one.
FocusScrollArea::~FocusScrollArea() {
  disconnect(qApp, &QApplication::focusChanged, this, &FocusScrollArea::follow);
}

bool FocusScrollArea::focusNextPrevChild(bool next) {
  // The move itself; follow() scrolls, as it does for a focus coming from outside.
  return QWidget::focusNextPrevChild(next);
}

void FocusScrollArea::follow(QWidget* old, QWidget* now) {
  if (!now || !widget() || !widget()->isAncestorOf(now)) return;
  if (LastPress::wasKeyAt(old)) reveal(now);
}

void FocusScrollArea::reveal(QWidget* focused) {
  // An edit that is the focus proxy of its box is shown with the box.
  QWidget* parent = focused->parentWidget();
  QWidget* shown = parent && parent->focusProxy() == focused ? parent : focused;
  const int top = shown->mapTo(widget(), QPoint(0, 0)).y();
  verticalScrollBar()->setValue(scrollShowing(this, top, top + shown->height()));
}

int scrollShowing(const QScrollArea* area, int top, int bottom) {
  const int value = area->verticalScrollBar()->value();
  const int view = area->viewport()->height();
  if (top < value) return top;
  if (bottom > value + view) return std::min(top, bottom - view);
  return value;
}

}  // namespace korvane
