/*
 * Drives the coroutine helpers on hand-moved time: a gate's complete() or timers.advance() decides
 * when a waiting task goes on, so the tests can look at the state just before and just after.
 * Errors that reach the hook are kept as text in reported, and comparing the whole list shows that
 * an error arrived and that it did not arrive twice. The installed handler writes into the
 * fixture, so it has to be gone before the fixture is.
 */
#include "core/task_helpers.h"

#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <stdexcept>

#include "core/log.h"
#include "core/owner_guard.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::FakeTimerSource;

// Counts what reaches the error hooks; TearDown puts the process-wide hooks back.
class TaskHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ErrorHooks::setHandler(
        [this](std::exception_ptr e) { reported.push_back(describeException(e)); });
  }
  void TearDown() override { ErrorHooks::resetForTests(); }

  QCoro::Task<int> valueAfter(int ms, int value) {
    auto sleeping = timers.sleep(ms);
    co_await std::move(sleeping);
    co_return value;
  }

  FakeTimerSource timers;
  QStringList reported;
};

QCoro::Task<void> throwAfter(Completion<void>* gate, const char* message) {
  auto waiting = gate->wait();
  co_await std::move(waiting);
  throw std::runtime_error(message);
}

QCoro::Task<void> throwAtOnce() {
  throw std::runtime_error("at once");
  // Unreachable, but the co_return makes this a coroutine; without it the throw would leave the
  // call itself, before fireAndForget had a task to watch.
  co_return;
}

TEST_F(TaskHelpersTest, FireAndForgetRoutesAThrowingTaskToTheHookOnce) {
  Completion<void> gate;
  fireAndForget(throwAfter(&gate, "later"));
  fireAndForget(throwAtOnce());
  // The first task is still waiting at the gate, so the second one's error comes in first.
  EXPECT_EQ(reported, QStringList({"at once"}));
  gate.complete();
  EXPECT_EQ(reported, QStringList({"at once", "later"}));
}

TEST_F(TaskHelpersTest, WithoutAHandlerTheErrorIsATaskLogLine) {
  ErrorHooks::resetForTests();
  LogCapture log;
  fireAndForget(throwAtOnce());
  EXPECT_EQ(log.lines(), QStringList({"[task] at once"}));
}

TEST_F(TaskHelpersTest, WithTimeoutGivesNoneForAStalledTaskAndTheValueOfAFasterOne) {
  Completion<int> never;
  auto stalled = withTimeout(never.wait(), 100, timers);
  auto fast = withTimeout(valueAfter(30, 7), 100, timers);
  auto ready = withTimeout(valueAfter(0, 3), 0, timers);  // the task wins a tie
  // At 30 the value 7 is there, well before its deadline of 100; 30 + 70 then brings the stalled
  // task exactly to its own.
  timers.advance(30);
  ASSERT_TRUE(fast.isReady());
  EXPECT_EQ(testing::runSync(std::move(fast)), std::optional<int>(7));
  EXPECT_FALSE(stalled.isReady());
  timers.advance(70);
  ASSERT_TRUE(stalled.isReady());
  EXPECT_EQ(testing::runSync(std::move(stalled)), std::nullopt);
  EXPECT_EQ(testing::runSync(std::move(ready)), std::optional<int>(3));
  EXPECT_EQ(timers.pendingCount(), 0);  // the deadline of a task that won is gone
  EXPECT_TRUE(reported.isEmpty());
  never.complete(0);  // the stalled task ends, late and unheard
  EXPECT_TRUE(reported.isEmpty());
}

TEST_F(TaskHelpersTest, AnErrorInTimeIsRethrownAndALoserThatThrowsReachesTheHookOnce) {
  Completion<void> early, late;
  auto failsInTime = withTimeout(throwAfter(&early, "in time"), 100, timers);
  auto loser = withTimeout(throwAfter(&late, "too late"), 100, timers);
  early.complete();
  EXPECT_THROW(testing::runSync(std::move(failsInTime)), std::runtime_error);
  timers.advance(100);
  // A task without a value gives a bool: false means the deadline came first.
  EXPECT_EQ(testing::runSync(std::move(loser)), false);
  EXPECT_TRUE(reported.isEmpty());
  late.complete();
  EXPECT_EQ(reported, QStringList({"too late"}));
}

// A page whose coroutine outlives it: after the await it must touch nothing.
class Page : public QObject {
 public:
  explicit Page(int* writes) : writes_(writes) {}

  QCoro::Task<void> refresh(TimerSource* timers) {
    // Made before the await, while the page still lives, and kept in the coroutine's frame, which
    // outlasts the page.
    OwnerGuard guard(this);
    auto loading = timers->sleep(50);
    co_await std::move(loading);
    // Comes before the first use of a member: even reading writes_ would touch a destroyed page.
    if (!guard) co_return;
    ++title_;
    ++*writes_;
  }

 private:
  // Points at the test's own counter, which outlives both pages.
  int* writes_;
  int title_ = 0;
};

TEST_F(TaskHelpersTest, ACoroutineWhoseOwnerDiesDuringAnAwaitTouchesNothingAfter) {
  int writes = 0;
  auto kept = std::make_unique<Page>(&writes);
  auto closed = std::make_unique<Page>(&writes);
  fireAndForget(kept->refresh(&timers));
  fireAndForget(closed->refresh(&timers));
  closed.reset();
  timers.advance(50);
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(reported.isEmpty());
}

TEST_F(TaskHelpersTest, AfterNextFrameRunsOnceForALiveOwnerAndNeverForAGoneOne) {
  auto alive = std::make_unique<QObject>();
  auto gone = std::make_unique<QObject>();
  int aliveCalls = 0, goneCalls = 0;
  afterNextFrame(
      alive.get(), [&] { ++aliveCalls; }, timers);
  afterNextFrame(
      gone.get(), [&] { ++goneCalls; }, timers);
  afterNextFrame(
      alive.get(), [] { throw std::runtime_error("frame"); }, timers);
  EXPECT_EQ(aliveCalls, 0);
  gone.reset();
  timers.advance(0);
  // A callback left scheduled would run again here and make aliveCalls 2.
  timers.advance(100);
  EXPECT_EQ(aliveCalls, 1);
  EXPECT_EQ(goneCalls, 0);
  EXPECT_EQ(reported, QStringList({"frame"}));
}

}  // namespace
}  // namespace korvane
