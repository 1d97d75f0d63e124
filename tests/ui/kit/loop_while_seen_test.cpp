/*
 * Checks that LoopWhileSeen pauses an endless animation while its widget cannot be seen and lets
 * it go on afterwards. The fixture puts a small widget in a scroll area and runs its loop on a
 * fake animation driver, so each test chooses how much time passes. The tests hide, scroll or
 * minimise, then compare the loop's state with what the watcher reports. The last test has no
 * animation: it calls frame() by hand and records the switches handed to a callback.
 */
#include "ui/kit/loop_while_seen.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <memory>

#include "support/ui/idle_probe.h"
#include "support/ui/widget_testing.h"

namespace korvane {
namespace {

using testing::flushEvents;

// A small widget that repaints itself at every frame of an endless loop, far down a scrolling
// column in a window.
class LoopWhileSeenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    scroll = new QScrollArea(window.get());
    auto* column = new QWidget;
    column->setFixedSize(300, 1200);
    spinner = new QWidget(column);
    spinner->setGeometry(20, 40, 16, 16);
    scroll->setWidget(column);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    loop = new QVariantAnimation(spinner);
    loop->setStartValue(0.0);
    loop->setEndValue(1.0);
    loop->setDuration(1000);
    loop->setLoopCount(-1);
    QObject::connect(loop, &QVariantAnimation::valueChanged, spinner,
                     [this] { spinner->update(); });
    seen = new LoopWhileSeen(spinner, loop);
    window->resize(320, 300);
    window->show();
    flushEvents();
    loop->start();
    driver.advanceBy(100);
  }

  // Not the opposite of held(): a stopped loop is neither running nor paused, so both are false
  // for it.
  bool runs() const { return loop->state() == QAbstractAnimation::Running && seen->running(); }
  bool held() const { return loop->state() == QAbstractAnimation::Paused && !seen->running(); }

  // Declared first so that it is destroyed last, after the window and the loop inside it.
  testing::FakeAnimationDriver driver;
  std::unique_ptr<QWidget> window;
  QScrollArea* scroll;
  QWidget* spinner;
  QVariantAnimation* loop;
  LoopWhileSeen* seen;
};

TEST_F(LoopWhileSeenTest, HeldWhileHiddenAndRunsAgainOnceShown) {
  ASSERT_TRUE(runs());
  spinner->hide();
  // Hiding must take hold at once: no frame or event flush comes before this check.
  EXPECT_TRUE(held());
  const int time = loop->currentTime();
  driver.advanceBy(500);
  EXPECT_EQ(loop->currentTime(), time);
  EXPECT_FALSE(driver.isRunning());  // no frame is asked for
  spinner->show();
  flushEvents();
  EXPECT_TRUE(runs());
  driver.advanceBy(100);
  EXPECT_GT(loop->currentTime(), time);
}

TEST_F(LoopWhileSeenTest, HeldWhileScrolledOutOfViewAndThePaintsStop) {
  testing::IdleProbe probe(window.get());
  scroll->verticalScrollBar()->setValue(600);
  driver.advanceBy(50);
  EXPECT_TRUE(held());
  // Drops the paints of the scroll itself, leaving only those made while held.
  probe.clear();
  driver.advanceBy(1000);
  EXPECT_TRUE(probe.paints().empty());
  EXPECT_FALSE(driver.isRunning());

  scroll->verticalScrollBar()->setValue(0);
  flushEvents();
  EXPECT_TRUE(runs());
}

TEST_F(LoopWhileSeenTest, WhatReachesPastTheWidgetKeepsItRunning) {
  // The spinner's box sits just above the viewport's top; its glow still shows.
  seen->setReach({0, 0, 0, 12});
  // The widget covers y 40 to 56. At 60 its bottom edge is 4 above the view, but the reach of 12
  // extends it to 68, still in view; at 80 even that has gone.
  scroll->verticalScrollBar()->setValue(60);
  driver.advanceBy(50);
  EXPECT_TRUE(runs());
  scroll->verticalScrollBar()->setValue(80);
  driver.advanceBy(50);
  EXPECT_TRUE(held());
}

TEST_F(LoopWhileSeenTest, HeldWhileTheWindowIsMinimised) {
  window->showMinimized();
  flushEvents();
  driver.advanceBy(50);
  EXPECT_TRUE(held());
  window->showNormal();
  flushEvents();
  EXPECT_TRUE(runs());
}

TEST_F(LoopWhileSeenTest, TheWatcherGoesWithItsLoop) {
  QPointer<LoopWhileSeen> watcher(seen);
  delete loop;
  flushEvents();
  EXPECT_TRUE(watcher.isNull());
}

TEST_F(LoopWhileSeenTest, AStoppedLoopIsNeverStartedByIt) {
  loop->stop();
  spinner->hide();
  spinner->show();
  flushEvents();
  EXPECT_EQ(loop->state(), QAbstractAnimation::Stopped);
}

TEST(LoopWhileSeen, ATickerOfAnotherKindIsSwitchedThroughItsCallback) {
  QWidget window;
  auto* canvas = new QWidget(&window);
  canvas->setGeometry(0, 0, 50, 50);
  std::vector<bool> switches;
  LoopWhileSeen seen(canvas, [&](bool run) { switches.push_back(run); });
  window.resize(100, 100);
  window.show();
  flushEvents();
  seen.frame();
  EXPECT_TRUE(switches.empty());
  canvas->move(200, 0);  // outside its parent
  seen.frame();
  // Nothing changed since the last call, so this one must not add a second false.
  seen.frame();
  EXPECT_EQ(switches, std::vector<bool>{false});
  canvas->move(0, 0);
  // No frame() call here: the switch back on has to come from the events that follow the move.
  flushEvents();
  EXPECT_EQ(switches, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace korvane
