// Records the paint events that a widget and everything inside it receive: how many, which
// widgets, and the pixels they covered (in the watched widget's coordinates).
#pragma once

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QWidget>

namespace korvane::testing {

class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
  ~PaintSpy() override { qApp->removeEventFilter(this); }

  void reset() {
    paints = 0;
    painted = QRegion();
    widgets.clear();
  }

  int paints = 0;
  QRegion painted;
  QSet<QString> widgets;  // object names (class names where none is set)

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !root_) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != root_ && !root_->isAncestorOf(w))) return false;
    ++paints;
    const QRegion region = static_cast<QPaintEvent*>(event)->region();
    painted += w == root_ ? region : region.translated(w->mapTo(root_.data(), QPoint(0, 0)));
    widgets.insert(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                             : w->objectName());
    return false;
  }

 private:
  QPointer<QWidget> root_;
};

}  // namespace korvane::testing
