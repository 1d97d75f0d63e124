/*
 * Drives runApplication over a recording double and checks the order of the startup steps and what
 * each wait holds back. Every step appends its name to one list, so a test reads progress from
 * that list after each event it triggers. Three steps then stay pending on completions that the
 * test ends by hand, and the guest session's time limit runs on fake timers, so no real time
 * passes.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "core/completion.h"
#include "core/log.h"
#include "core/task_helpers.h"
#include "support/qt/fake_timer_source.h"

namespace korvane {
namespace {

// Records each step; the guest session, the ads and the announcements end when a test says so.
class RecordingSteps final : public StartupSteps {
 public:
  QStringList calls;
  Completion<void> guestSession;
  Completion<void> ads;
  Completion<void> announcements;
  testing::FakeTimerSource fakeTimers;

  ~RecordingSteps() override {
    // Lets every task still waiting end before the completions go.
    guestSession.complete();
    // Neither test ends the ads, so this is what releases that task; the other two completions may
    // already be complete here, so a second complete() has to be harmless.
    ads.complete();
    announcements.complete();
  }

  QCoro::Task<void> initMobileCrashReporter() override { return record("mobile crash reporter"); }
  QCoro::Task<void> initWindowsCrashReporter() override { return record("windows crash reporter"); }
  void installPlatformErrorHook() override { calls << "platform hook"; }
  void installToolkitErrorHook() override { calls << "toolkit hook"; }
  QCoro::Task<void> initBackend() override { return record("backend"); }
  void initAuth() override { calls << "auth init"; }
  QCoro::Task<void> ensureAnonymousSession() override {
    calls << "guest session";
    // The name is recorded before the wait, so the list shows that the step has begun, not that it
    // has ended.
    return guestSession.wait();
  }
  void useEdgeToEdge() override { calls << "edge to edge"; }
  QCoro::Task<void> initAds() override {
    calls << "ads";
    return ads.wait();
  }
  QCoro::Task<void> hydrateAnnouncements() override {
    calls << "announcements";
    return announcements.wait();
  }
  void runRootView() override { calls << "root view"; }
  TimerSource& timers() override { return fakeTimers; }

 private:
  // A QCoro task starts running when called, so the name is in the list before the caller awaits
  // the result.
  QCoro::Task<void> record(QString call) {
    calls << call;
    co_return;
  }
};

const QStringList kUpToTheGuestSession{"mobile crash reporter",
                                       "windows crash reporter",
                                       "platform hook",
                                       "toolkit hook",
                                       "backend",
                                       "auth init",
                                       "guest session"};

TEST(StartupTest, TheStepsComeInOrderAndTheRootViewWaitsForTheAnnouncements) {
  RecordingSteps steps;
  fireAndForget(runApplication(steps));
  EXPECT_EQ(steps.calls, kUpToTheGuestSession);

  // The ads are started, never awaited; the cached announcements are.
  steps.guestSession.complete();
  EXPECT_EQ(steps.calls,
            kUpToTheGuestSession + QStringList({"edge to edge", "ads", "announcements"}));

  steps.announcements.complete();
  EXPECT_EQ(steps.calls.last(), "root view");
  // Seven steps up to the guest session plus four after it make 11, so no step ran twice.
  EXPECT_EQ(steps.calls.size(), kUpToTheGuestSession.size() + 4);
}

TEST(StartupTest, AGuestSessionThatNeverEndsHoldsTheRootViewFourSeconds) {
  LogCapture log;
  RecordingSteps steps;
  // Completed up front, so the guest session is the only wait left that can hold the root view.
  steps.announcements.complete();
  fireAndForget(runApplication(steps));

  // One millisecond short of the limit, 3999 of 4000, nothing further may have started.
  steps.fakeTimers.advance(kGuestSessionWaitMs - 1);
  EXPECT_EQ(steps.calls, kUpToTheGuestSession);

  steps.fakeTimers.advance(1);
  EXPECT_EQ(steps.calls.last(), "root view");
  EXPECT_TRUE(log.contains("[startup] No guest session after 4000 ms: starting without it"));

  // The creation keeps running; its late end changes nothing here.
  steps.guestSession.complete();
  EXPECT_EQ(steps.calls.count("root view"), 1);
}

}  // namespace
}  // namespace korvane
