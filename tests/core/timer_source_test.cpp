/*
 * Checks the order and timing rules of the fake timer source, then runs the Qt one briefly on real
 * time. The fake stands still until advance(), which walks through the due times in turn, so a
 * callback sees its own due time in nowMs() and not the end of the advance. A timer lives no
 * longer than its handle: the tests keep handles in locals even where nothing reads them, because
 * dropping one stops its timer.
 */
#include "core/timer_source.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "core/error_hooks.h"
#include "support/fake_clock.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::FakeTimerSource;

class FakeTimerSourceTest : public ::testing::Test {
 protected:
  // One test installs a handler that writes to its local counter; the handler must not outlive
  // that test.
  void TearDown() override { ErrorHooks::resetForTests(); }

  std::function<void()> record(const QString& what) {
    // The time is read when the callback fires, not when it is made: a timer set at 0 for 10 gives
    // "a@10".
    return [this, what] { fired.append(QStringLiteral("%1@%2").arg(what).arg(timers.nowMs())); };
  }

  FakeTimerSource timers;
  QStringList fired;
};

TEST_F(FakeTimerSourceTest, FiresInDueOrderWithTiesInTheOrderSet) {
  auto c = timers.singleShot(30, record("c"));
  auto a = timers.singleShot(10, record("a"));
  auto b1 = timers.singleShot(20, record("b1"));
  auto b2 = timers.singleShot(20, record("b2"));
  auto every = timers.repeating(15, record("r"));
  timers.advance(9);
  EXPECT_TRUE(fired.isEmpty());
  timers.advance(21);
  // The repeat was re-set at 15, after c: c goes first at 30.
  EXPECT_EQ(fired.join(' ').toStdString(), "a@10 r@15 b1@20 b2@20 c@30 r@30");
  EXPECT_EQ(timers.nowMs(), 30);
  EXPECT_FALSE(a.isActive());
  EXPECT_TRUE(every.isActive());
  EXPECT_EQ(timers.pendingCount(), 1);
}

TEST_F(FakeTimerSourceTest, TimersSetByCallbacksFireWithinTheSameAdvanceWhenDue) {
  // Declared outside the callback, or the handles would die on its return and stop the new timers
  // before they fired.
  TimerHandle inner, late, zero;
  auto outer = timers.singleShot(10, [&] {
    record("outer")();
    inner = timers.singleShot(5, record("inner"));
    zero = timers.singleShot(0, record("zero"));
    late = timers.singleShot(50, record("late"));
  });
  timers.advance(20);
  EXPECT_EQ(fired.join(' ').toStdString(), "outer@10 zero@10 inner@15");
  EXPECT_TRUE(late.isActive());
  timers.advance(40);
  EXPECT_EQ(fired.last(), "late@60");
}

TEST_F(FakeTimerSourceTest, DroppedOrCancelledHandlesStopTheirTimers) {
  TimerHandle second = timers.singleShot(20, record("second"));
  auto first = timers.singleShot(10, [&] { second.cancel(); });
  { auto dropped = timers.repeating(5, record("dropped")); }
  int ticks = 0;
  TimerHandle self;
  self = timers.repeating(5, [&] {
    // Replacing the handle drops the timer whose callback is running, so the source must cope with
    // that mid-call; the ticks come at 5, 10 and 15.
    if (++ticks == 3) self = TimerHandle();  // a repeating timer that stops itself
  });
  timers.advance(100);
  EXPECT_TRUE(fired.isEmpty());
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(timers.pendingCount(), 0);
}

TEST_F(FakeTimerSourceTest, TickerGivesElapsedTimeEachFrameAndTheClockFollows) {
  testing::FakeClock clock;
  clock.setNowMs(1'000);
  FakeTimerSource withClock(&clock);
  // Time that passed before the ticker started does not count as elapsed: the first frame comes 16
  // ms after 4, so it reports 16 while the clock shows 1'020.
  withClock.advance(4);
  std::vector<std::int64_t> elapsed;
  std::vector<std::int64_t> clockAt;
  auto ticker = withClock.ticker([&](std::int64_t ms) {
    elapsed.push_back(ms);
    clockAt.push_back(clock.nowMs());
  });
  withClock.advance(50);
  EXPECT_EQ(elapsed, (std::vector<std::int64_t>{16, 32, 48}));
  EXPECT_EQ(clockAt, (std::vector<std::int64_t>{1'020, 1'036, 1'052}));
  EXPECT_EQ(clock.nowMs(), 1'054);
}

TEST_F(FakeTimerSourceTest, ACallbackThatThrowsReachesTheHooksAndTimeGoesOn) {
  int reports = 0;
  ErrorHooks::setHandler([&](std::exception_ptr) { ++reports; });
  auto bad = timers.singleShot(1, [] { throw std::runtime_error("bad"); });
  auto good = timers.singleShot(2, record("good"));
  timers.advance(5);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(fired, QStringList({"good@2"}));
}

TEST_F(FakeTimerSourceTest, SleepFinishesWhenItsTimeComes) {
  auto sleeping = timers.sleep(100);
  timers.advance(99);
  EXPECT_FALSE(sleeping.isReady());
  timers.advance(1);
  EXPECT_TRUE(sleeping.isReady());
}

// The real source, on Qt's timers, with delays short enough not to slow the run.
TEST(QtTimerSourceTest, FiresSingleShotsRepeatsAndSleeps) {
  QtTimerSource timers;
  QStringList fired;
  TimerHandle repeat;
  int repeats = 0;
  repeat = timers.repeating(1, [&] {
    if (++repeats == 3) repeat.cancel();
  });
  // Set before "sooner" but due after it, so the expected order shows that the delay decides.
  auto later = timers.singleShot(5, [&] { fired.append("later"); });
  auto sooner = timers.singleShot(0, [&] { fired.append("sooner"); });
  auto cancelled = timers.singleShot(0, [&] { fired.append("cancelled"); });
  cancelled.cancel();
  // A loaded machine can pause the process past every due time at once; wait (bounded) until
  // the repeating timer has had its three turns instead of trusting one short sleep.
  for (int i = 0; i < 200 && (repeats < 3 || fired.size() < 2); ++i) {
    testing::runSync(timers.sleep(10));
  }
  EXPECT_EQ(fired, QStringList({"sooner", "later"}));
  EXPECT_EQ(repeats, 3);
  EXPECT_FALSE(later.isActive());

  std::int64_t lastElapsed = -1;
  int frames = 0;
  auto ticker = timers.ticker([&](std::int64_t ms) {
    lastElapsed = ms;
    ++frames;
  });
  // Room for three frames, though one is enough to pass, as a busy machine may skip some.
  testing::runSync(timers.sleep(3 * TimerSource::kFrameIntervalMs + 10));
  EXPECT_GE(frames, 1);
  EXPECT_GE(lastElapsed, TimerSource::kFrameIntervalMs - 1);
}

TEST(QtTimerSourceTest, ASourceDestroyedByItsOwnCallbackStopsCleanly) {
  auto timers = std::make_unique<QtTimerSource>();
  int calls = 0;
  auto handle = timers->repeating(1, [&] {
    ++calls;
    // Destroys the source while its callback is still running; the handle then outlives it and
    // must still answer isActive().
    timers.reset();
  });
  // Waits on the system source, because the one under test is gone after its first call.
  testing::runSync(TimerSource::system().sleep(10));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(handle.isActive());
}

}  // namespace
}  // namespace korvane
