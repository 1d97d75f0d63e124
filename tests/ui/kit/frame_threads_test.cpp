#include "ui/kit/frame_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace korvane {
namespace {

TEST(FrameThreads, EveryPartAndEveryIndexRunsOnce) {
  struct Case {
    int count;
    int parts;
  };
  // Fewer items than parts, more parts than threads, and no parts asked for at all.
  for (const Case c : {Case{1000, 4}, Case{3, 8}, Case{17, 64}, Case{5, 0}, Case{0, 3}}) {
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.count));
    std::atomic<int> runs{0};
    runInRanges(c.count, c.parts, [&](int begin, int end) {
      EXPECT_LT(begin, end);
      for (int i = begin; i < end; ++i) seen[static_cast<std::size_t>(i)]++;
      runs++;
    });
    for (const auto& s : seen) EXPECT_EQ(s.load(), 1) << c.count << " in " << c.parts;
    EXPECT_LE(runs.load(), std::max(1, std::min(c.parts, frameParts())));
  }
}

// Every frame thread held in a part of another caller's call, as when none of them gets a
// processor in time.
class FrameThreadsHeld : public ::testing::Test {
 protected:
  void SetUp() override {
    if (frameParts() < 2) GTEST_SKIP() << "no frame threads on a single processor";
    holder_ = std::thread([this] {
      runInParts(frameParts(), [this](int) {
        std::unique_lock lock(mutex_);
        ++holding_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
      });
    });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_ == frameParts(); });
  }

  void TearDown() override {
    release();
    if (holder_.joinable()) holder_.join();
  }

  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  // Runs `call` on a thread of its own; false when it has not returned once the held threads
  // would have had to be let go for it to return (they are then let go, so nothing hangs).
  bool returnsWhileHeld(std::function<void()> call) {
    auto done = std::async(std::launch::async, std::move(call));
    const bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    release();
    done.wait();
    if (returned) done.get();
    return returned;
  }

  std::thread holder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int holding_ = 0;
  bool released_ = false;
};

TEST_F(FrameThreadsHeld, TheCallerRunsThePartsNoFrameThreadStarted) {
  std::vector<std::thread::id> ranOn(static_cast<std::size_t>(frameParts()));
  std::thread::id caller;
  EXPECT_TRUE(returnsWhileHeld([&] {
    caller = std::this_thread::get_id();
    runInParts(frameParts(), [&](int part) { ranOn[static_cast<std::size_t>(part)] = caller; });
  }));
  for (const auto& id : ranOn) EXPECT_EQ(id, caller);
}

TEST_F(FrameThreadsHeld, APartThatThrowsOnTheCallerComesOutAndLeavesTheRestUndone) {
  std::vector<int> ran;
  bool thrown = false;
  EXPECT_TRUE(returnsWhileHeld([&] {
    try {
      runInParts(frameParts(), [&](int part) {
        ran.push_back(part);
        if (part == 0) throw std::runtime_error("part 0");
      });
    } catch (const std::runtime_error&) {
      thrown = true;
    }
  }));
  EXPECT_TRUE(thrown);
  EXPECT_EQ(ran, std::vector<int>{0});
}

}  // namespace
}  // namespace korvane
