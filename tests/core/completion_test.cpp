/*
 * Pins down how one outcome reaches the coroutines that wait for it. Each test takes tasks from
 * wait(), settles the Completion with a value or an error, then reads the tasks' results. The
 * first outcome is kept, a later attempt returns false, and a waiter may come before or after it.
 */
#include "core/completion.h"

#include <gtest/gtest.h>

#include <QString>
#include <stdexcept>
#include <vector>

#include "support/qt/run_sync.h"

namespace korvane {
namespace {

QCoro::Task<void> collect(const Completion<QString>* completion, std::vector<QString>* into) {
  auto waiting = completion->wait();
  into->push_back(co_await std::move(waiting));
}

TEST(CompletionTest, EveryWaiterGetsTheOneValueIncludingLateOnes) {
  Completion<QString> completion;
  std::vector<QString> got;
  auto first = collect(&completion, &got);
  auto second = collect(&completion, &got);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(completion.complete(QStringLiteral("done")));
  // No event loop runs in this test, so the tasks can be ready here only because complete()
  // resumed them before it returned.
  EXPECT_TRUE(first.isReady());
  EXPECT_TRUE(second.isReady());
  EXPECT_FALSE(completion.complete(QStringLiteral("again")));
  auto late = collect(&completion, &got);
  EXPECT_TRUE(late.isReady());
  EXPECT_EQ(got, (std::vector<QString>{"done", "done", "done"}));
  EXPECT_TRUE(completion.isCompleted());
}

TEST(CompletionTest, AnErrorReachesEveryWaiterAndTheFirstOutcomeStays) {
  Completion<void> completion;
  auto a = completion.wait();
  auto b = completion.wait();
  EXPECT_TRUE(completion.completeWithError(std::make_exception_ptr(std::runtime_error("lost"))));
  EXPECT_FALSE(completion.complete());
  EXPECT_THROW(testing::runSync(std::move(a)), std::runtime_error);
  EXPECT_THROW(testing::runSync(std::move(b)), std::runtime_error);
  EXPECT_THROW(testing::runSync(completion.wait()), std::runtime_error);
}

QCoro::Task<void> destroyOnResume(std::unique_ptr<Completion<int>>* owner, int* seen) {
  auto waiting = (*owner)->wait();
  *seen += co_await std::move(waiting);
  owner->reset();  // the first waiter drops the completion while others still wait
}

TEST(CompletionTest, AWaiterMayDestroyTheCompletionWhileOthersWait) {
  auto completion = std::make_unique<Completion<int>>();
  int seen = 0;
  auto first = destroyOnResume(&completion, &seen);
  auto waiting = completion->wait();
  // Resumes the first waiter inside this call: it adds 5 to seen and resets the owner, so the
  // Completion is destroyed before complete() returns. The second task must still yield 5 without
  // the object it came from.
  completion->complete(5);
  EXPECT_EQ(completion, nullptr);
  EXPECT_EQ(testing::runSync(std::move(waiting)), 5);
  EXPECT_EQ(seen, 5);
}

}  // namespace
}  // namespace korvane
