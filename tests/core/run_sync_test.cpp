/*
 * Checks that runSync carries a coroutine to its end from plain code, handing back its value or
 * rethrowing its exception, whether it has to wait or finishes at once.
 */
#include "support/qt/run_sync.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <stdexcept>

namespace korvane {
namespace {

QCoro::Task<int> valueAfterTimer() {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(1);
  // Suspends the task, so its result depends on an event loop running until the timer fires.
  co_await timer;
  co_return 42;
}

QCoro::Task<void> throwsAfterTimer() {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(1);
  co_await timer;
  throw std::logic_error("boom");
}

QCoro::Task<int> immediate() { co_return 7; }

TEST(RunSyncTest, ReturnsValuesAndRethrows) {
  EXPECT_EQ(testing::runSync(valueAfterTimer()), 42);
  EXPECT_EQ(testing::runSync(immediate()), 7);
  EXPECT_THROW(testing::runSync(throwsAfterTimer()), std::logic_error);
}

}  // namespace
}  // namespace korvane
