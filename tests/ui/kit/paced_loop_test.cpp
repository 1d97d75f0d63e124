/*
 * Checks how often PacedLoop calls back and which phase of its cycle it reports, on a fake timer
 * source. The fixture turns durations on, shows a widget and, through start(), records the time
 * and phase of every frame; the tests advance the timers and then examine that list. They cover a
 * steady pulse, a cycle with a fast opening, wakes at step changes only, a hidden widget and
 * durations switched off.
 */
#include "ui/kit/paced_loop.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <vector>

#include "support/qt/fake_timer_source.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"

namespace korvane {
namespace {

// A shown widget whose loop records the cycle's phase at every frame, on fake time.
class PacedLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    anim::setDurationFactor(1);
    widget = std::make_unique<QWidget>();
    widget->resize(40, 40);
    widget->show();
    testing::flushEvents();
  }
  // The factor outlives the fixture, so it must not stay at 1 for the tests that follow.
  void TearDown() override { anim::setDurationFactor(0); }

  void start(PacedLoop::Pace pace) {
    loop = new PacedLoop(
        widget.get(), pace,
        [this] {
          // Reads loop, which is set only after the constructor returns, so no frame may come
          // during construction.
          frames.push_back({timers.nowMs(), loop->phaseMs()});
        },
        timers);
  }
  // The range is half-open: a frame at exactly 1000 counts in 1000 to 2000, not in 0 to 1000.
  int framesBetween(std::int64_t from, std::int64_t to) const {
    int n = 0;
    for (const Frame& f : frames) n += f.at >= from && f.at < to;
    return n;
  }

  struct Frame {
    std::int64_t at;
    int phase;
  };
  testing::FakeTimerSource timers;
  std::unique_ptr<QWidget> widget;
  PacedLoop* loop = nullptr;
  std::vector<Frame> frames;
};

TEST_F(PacedLoopTest, AFadingPulseRunsItsCycleAtMost30FramesASecond) {
  start({.periodMs = 1500});
  timers.advance(3000);
  EXPECT_LE(framesBetween(0, 1000), 30);
  EXPECT_LE(framesBetween(1000, 2000), 30);
  EXPECT_GE(framesBetween(1000, 2000), 15) << "it keeps pulsing";
  // The phase goes round the cycle, on the source's time.
  bool wrapped = false;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].phase, frames[i].at % 1500);
    wrapped |= frames[i].phase < frames[i - 1].phase;
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(PacedLoopTest, AFlashRunsAtTheDisplayRateThenTheCycleSlowsDown) {
  start({.periodMs = 2000, .fastMs = 100});
  timers.advance(4000);
  for (std::int64_t cycle : {0, 2000}) {
    SCOPED_TRACE(cycle);
    // A frame on the cycle's start, then one a display frame (16 or 17 ms) through the flash.
    EXPECT_EQ(framesBetween(cycle, cycle + 2), 1);
    // Six frames at most 17 ms apart span 85 ms, so they fit in the flash's 100.
    EXPECT_GE(framesBetween(cycle, cycle + 100), 6);
    EXPECT_LE(framesBetween(cycle + 100, cycle + 1100), 30);
    EXPECT_LE(framesBetween(cycle + 1000, cycle + 2000), 30);
  }
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const auto gap = frames[i].at - frames[i - 1].at;
    // Only gaps outside the flash owe the slow pace, 1000 / 30 or about 33 ms. One that ends on a
    // new cycle's start may be shorter, as the flash has to begin on time.
    if (frames[i - 1].phase >= 100 && frames[i].phase >= 100) {
      EXPECT_GE(gap, 33) << i;
    }
    EXPECT_GE(gap, PacedLoop::kDisplayFrameMs) << i;
  }
}

TEST_F(PacedLoopTest, GivenStepsItWakesOnlyWhenTheStepChanges) {
  struct Case {
    int stepMs;      // the look changes this often
    int frameGapMs;  // the gap between two frames then
  };
  // With 10 ms steps the minimum gap decides instead of the step, and the frame then falls on a
  // step boundary, 40 ms on at the latest.
  for (const Case& c : {Case{100, 100}, Case{250, 250}, Case{10, 40}}) {
    SCOPED_TRACE(c.stepMs);
    frames.clear();
    const int startedBefore = timers.startedCount();
    start({.periodMs = 1000, .frameMs = PacedLoop::kFastestPulseMs, .step = [c](int ms) {
             return ms / c.stepMs;
           }});
    const std::int64_t from = timers.nowMs();
    timers.advance(2000);
    delete loop;
    // Every frame shows a new step; no timer fires between two frames.
    ASSERT_GE(frames.size(), 2u);
    // Each frame uses up one timer, and one more was still waiting when the time ran out.
    EXPECT_EQ(timers.startedCount() - startedBefore, int(frames.size()) + 1);
    for (std::size_t i = 1; i < frames.size(); ++i) {
      EXPECT_NE(frames[i].phase / c.stepMs, frames[i - 1].phase / c.stepMs) << i;
      EXPECT_GE(frames[i].at - frames[i - 1].at, PacedLoop::kFastestPulseMs) << i;
      EXPECT_LE(frames[i].at - frames[i - 1].at, c.frameGapMs) << i;
    }
    EXPECT_LE(framesBetween(from + 1000, from + 2000), 30);
  }
}

TEST_F(PacedLoopTest, AHiddenLoopAsksForNothingAndGoesOnFromWhereItHeld) {
  start({.periodMs = 1500});
  timers.advance(300);
  widget->hide();
  timers.advance(100);
  ASSERT_FALSE(loop->running());
  const int held = loop->phaseMs();
  const auto count = frames.size();
  timers.advance(1000);
  EXPECT_EQ(frames.size(), count);
  EXPECT_EQ(timers.pendingCount(), 0);
  EXPECT_EQ(loop->phaseMs(), held);

  widget->show();
  testing::flushEvents();  // its paint lets it go on
  EXPECT_TRUE(loop->running());
  timers.advance(100);
  EXPECT_GT(frames.size(), count);
  // The hidden second is not made up: counting it would put the phase some 1100 ms past held.
  EXPECT_NEAR(loop->phaseMs(), held + 100, PacedLoop::kPulseFrameMs);
}

TEST_F(PacedLoopTest, WithoutDurationsItStaysAtTheStart) {
  anim::setDurationFactor(0);
  start({.periodMs = 1500});
  timers.advance(1000);
  EXPECT_TRUE(frames.empty());
  EXPECT_FALSE(loop->running());
  loop->setPhase(600);  // a still frame for a picture
  EXPECT_EQ(loop->phaseMs(), 600);
}

}  // namespace
}  // namespace korvane
