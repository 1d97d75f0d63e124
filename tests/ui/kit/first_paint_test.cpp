/*
 * Checks that a callback given to afterFirstPaint runs once, when the watched widget is first
 * painted, and not at all if that widget is destroyed before then.
 */
#include "ui/kit/first_paint.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "support/ui/widget_testing.h"

namespace korvane {
namespace {

using testing::flushEvents;

TEST(FirstPaint, RunsOnceAfterThePageInsideTheRootIsPainted) {
  QWidget window;
  auto* before = new QWidget(&window);  // painted, but not the page watched
  before->setGeometry(0, 0, 50, 50);
  auto* page = new QWidget(&window);
  page->setGeometry(50, 0, 50, 50);
  // Kept hidden through the first flush, so painting the window without it must leave runs at 0.
  page->hide();
  auto* inside = new QWidget(page);
  inside->resize(20, 20);
  int runs = 0;
  afterFirstPaint(page, [&] { ++runs; });
  window.resize(100, 50);
  window.show();
  flushEvents();
  EXPECT_EQ(runs, 0);
  page->show();
  flushEvents();
  EXPECT_EQ(runs, 1);
  inside->repaint();
  page->repaint();
  flushEvents();
  EXPECT_EQ(runs, 1);
}

TEST(FirstPaint, NothingRunsForARootThatGoesUnpainted) {
  int runs = 0;
  auto root = std::make_unique<QWidget>();
  afterFirstPaint(root.get(), [&] { ++runs; });
  // Gone before it was ever shown; painting another window must not set the callback off.
  root.reset();
  QWidget other;
  other.show();
  flushEvents();
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace korvane
