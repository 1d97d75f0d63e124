#include "ui/kit/frame_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <numeric>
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
// threads serve the next call. The parts meet at a latch so that a frame thread runs every part
// but the caller's first, however busy the machine: the frame threads' parts wait until the
// caller is in its part, and that part waits until they all ended.
TEST(FrameThreadsTest, APartThatThrowsIsCarriedToTheCallerOnceEveryPartEnded) {
  const int parts = frameParts();
  if (parts < 2) GTEST_SKIP() << "no frame threads on a single processor";
  struct Case {
    const char* what;
    bool callerThrows;
    int frameThreadThrows;  // this many of the frame threads' parts throw, the first to start
    bool nested;            // the first frame thread's part cuts its work in parts, part 1 throws
  };
  const std::vector<Case> cases{
      {"a frame thread's part", false, 1, false},
      {"the caller's part and a frame thread's", true, 1, false},
      {"two frame threads' parts", false, 2, false},
      {"a part handed out again on a frame thread", false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.frameThreadThrows > parts - 1) continue;  // too few frame threads for this case
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    bool callerIn = false;
    int frameThreadPartsEnded = 0;
    int frameThreadPartsStarted = 0;
    std::map<int, std::string> thrown;  // by part
    std::atomic<int> ended{0};
    std::atomic<int> nestedOffThread{0};
    std::string caught;
    try {
      runInParts(parts, [&](int part) {
        const bool onCaller = std::this_thread::get_id() == caller;
        std::unique_lock lock(mutex);
        if (onCaller) {
          callerIn = true;
          changed.notify_all();
          changed.wait(lock, [&] { return frameThreadPartsEnded == parts - 1; });
          if (c.callerThrows) {
            thrown[part] = "part " + std::to_string(part);
            throw std::runtime_error(thrown[part]);
          }
          ++ended;
          return;
        }
        changed.wait(lock, [&] { return callerIn; });
        const int order = frameThreadPartsStarted++;
        // Counted however the part ends, so that the caller's part lets go.
        struct Ends {
          std::mutex& mutex;
          std::condition_variable& changed;
          int& count;
          ~Ends() {
            const std::lock_guard endLock(mutex);
            ++count;
            changed.notify_all();
          }
        } ends{mutex, changed, frameThreadPartsEnded};
        if (order < c.frameThreadThrows) {
          thrown[part] = "part " + std::to_string(part);
          lock.unlock();
          throw std::runtime_error("part " + std::to_string(part));
        }
        if (c.nested && order == 0) {
          thrown[part] = "inner part 1";
          lock.unlock();
          const std::thread::id here = std::this_thread::get_id();
          runInParts(parts, [&](int inner) {
            if (std::this_thread::get_id() != here) ++nestedOffThread;
            if (inner == 1) throw std::runtime_error("inner part 1");
          });
        }
        if (lock.owns_lock()) lock.unlock();
        ++ended;
      });
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
    ASSERT_FALSE(thrown.empty());
    EXPECT_EQ(caught, thrown.begin()->second) << "the lowest throwing part's exception";
    EXPECT_EQ(ended.load(), parts - static_cast<int>(thrown.size()))
        << "every other part ran before the throw";
    EXPECT_EQ(nestedOffThread.load(), 0) << "work handed out on a frame thread stays there";

    // The latch was counted down and no frame thread is lost: the next call runs every part.
    std::atomic<int> ran{0};
    runInParts(parts, [&](int) { ++ran; });
    EXPECT_EQ(ran.load(), parts);
  }
}

}  // namespace
}  // namespace korvane
