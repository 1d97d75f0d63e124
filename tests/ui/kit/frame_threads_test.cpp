#include "ui/kit/frame_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {
namespace {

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
