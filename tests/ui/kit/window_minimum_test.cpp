// The main window's minimum: told to the window system, and held where nothing else holds it.
#include "ui/kit/window_minimum.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "support/ui/widget_testing.h"

namespace korvane {
namespace {

using testing::flushEvents;

class WindowMinimumTest : public testing::WidgetTest {
 protected:
  // A resize from outside the program, as a window manager or a bare X server applies it, to
  // an outer size (frame included).
  void resizeFromOutside(QSize outer) {
    window.windowHandle()->resize(outer - frame());
    flushEvents();
  }
  QSize frame() const { return window.frameGeometry().size() - window.geometry().size(); }
  QSize outer() const { return window.frameGeometry().size(); }

  QWidget window;
};

TEST_F(WindowMinimumTest, TheWindowIsToldItsMinimumAndIsHeldToIt) {
  window.resize(1280, 720);
  new WindowMinimum(&window, QSize(956, 748));
  window.show();
  flushEvents();
  // The frame counts: the window's own minimum is what it leaves.
  EXPECT_EQ(window.minimumSize(), QSize(956, 748) - frame());
  EXPECT_GE(outer().height(), 748);

  resizeFromOutside(QSize(400, 800));
  EXPECT_EQ(outer(), QSize(956, 800));
  resizeFromOutside(QSize(1000, 500));
  EXPECT_EQ(outer(), QSize(1000, 748));
  resizeFromOutside(QSize(1400, 900));  // larger is the user's to choose
  EXPECT_EQ(outer(), QSize(1400, 900));
}

TEST_F(WindowMinimumTest, AManagerThatInsistsOnASmallerSizeIsNotFoughtWith) {
  new WindowMinimum(&window, QSize(956, 748));
  window.show();
  flushEvents();
  resizeFromOutside(QSize(600, 600));
  ASSERT_EQ(outer(), QSize(956, 748));
  resizeFromOutside(QSize(600, 600));  // the same size again: the manager's last word
  EXPECT_EQ(outer(), QSize(600, 600));
}

}  // namespace
}  // namespace korvane
