/*
 * One filter on the application sees presses before their receivers do and keeps the latest
 * press's state; the LastPress functions read it through tracker(). Without install() they answer
 * false or null.
 */
#include "ui/kit/last_press.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace korvane {

namespace {

class LastPressFilter : public QObject {
 public:
  using QObject::QObject;

  bool key = false;  // the last press was a key
  QPointer<QWidget> keyFocus;
  QPointer<QWidget> tapped;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        key = true;
        keyFocus = QApplication::focusWidget();
        // Every followed press clears this before the target's own filter runs, so a noted target
        // holds only until the next press.
        tapped = nullptr;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        key = false;
        keyFocus = nullptr;
        tapped = nullptr;
        break;
      default:
        break;
    }
    return false;
  }
};

// The application owns the filter, and the QPointer turns null once it is gone.
QPointer<LastPressFilter>& tracker() {
  static QPointer<LastPressFilter> filter;
  return filter;
}

}  // namespace

void LastPress::install() {
  if (tracker() || !qApp) return;
  tracker() = new LastPressFilter(qApp);
  qApp->installEventFilter(tracker());
}

bool LastPress::wasKeyAt(const QWidget* widget) {
  return widget && tracker() && tracker()->keyFocus == widget;
}

bool LastPress::wasKey() { return tracker() && tracker()->key; }

QWidget* LastPress::tappedTarget() { return tracker() ? tracker()->tapped.data() : nullptr; }

void LastPress::noteTapped(QWidget* target) {
  if (tracker()) tracker()->tapped = target;
}

}  // namespace korvane
