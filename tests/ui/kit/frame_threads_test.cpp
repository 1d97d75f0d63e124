#include "ui/kit/frame_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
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

TEST_F(FrameThreadsHeld, APartThatThrowsOnTheCallerComesOutOnceTheRestRan) {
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
  std::vector<int> every(static_cast<std::size_t>(frameParts()));
  std::iota(every.begin(), every.end(), 0);
  EXPECT_EQ(ran, every);
}

// A part that throws, on the calling thread or a frame thread, ends only itself: the caller gets
// the lowest throwing part's exception once every other part has run to its end, and the frame
// threads serve the next call.
TEST(FrameThreadsTest, APartThatThrowsIsCarriedToTheCallerOnceEveryPartEnded) {
  const int parts = frameParts();
  ASSERT_GE(parts, 2) << "part 1 and up run on the frame threads";
  const int last = parts - 1;
  struct Case {
    const char* what;
    std::set<int> throwing;  // these parts throw "part <n>"
    bool nested;             // the last part cuts its own work in parts, whose part 1 throws
    std::string carried;
  };
  const std::vector<Case> cases{
      {"a frame thread's part", {last}, false, "part " + std::to_string(last)},
      {"the caller's part and a frame thread's", {0, last}, false, "part 0"},
      {"two frame threads' parts", {1, last}, false, "part 1"},
      {"a part handed out again on a frame thread", {}, true, "inner part 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<int> ended{0};
    std::string caught;
    try {
      runInParts(parts, [&](int part) {
        if (c.throwing.contains(part)) throw std::runtime_error("part " + std::to_string(part));
        if (c.nested && part == last) {
          runInParts(parts, [](int inner) {
            if (inner == 1) throw std::runtime_error("inner part 1");
          });
        }
        ++ended;
      });
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
    EXPECT_EQ(caught, c.carried);
    const int throwingParts = static_cast<int>(c.throwing.size()) + (c.nested ? 1 : 0);
    EXPECT_EQ(ended.load(), parts - throwingParts) << "every other part ran before the throw";

    // The latch was counted down and no frame thread is lost: the next call runs every part.
    std::atomic<int> ran{0};
    runInParts(parts, [&](int) { ++ran; });
    EXPECT_EQ(ran.load(), parts);
  }
}

}  // namespace
}  // namespace korvane
