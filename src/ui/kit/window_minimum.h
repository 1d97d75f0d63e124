// Holds a top-level window to a minimum outer size, frame included, in logical pixels: the
// screen's scale grows it as the monitor's DPI grows the Windows host's. The window manager
// learns it as the window's minimum; where nothing holds the window to it (a bare X server, a
// manager that ignores the hint), a resize below it is undone.
#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace korvane {

class WindowMinimum : public QObject {
 public:
  // Lives as long as `window`, whose child it becomes.
  WindowMinimum(QWidget* window, QSize outer);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followFrame();
  void holdSize();

  QWidget* window_;
  QSize outer_;
  QSize refused_;  // the last size below the minimum that was undone
};

}  // namespace korvane
