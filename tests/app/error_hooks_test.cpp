/*
 * Checks how errors that nobody caught travel through two process-wide hooks, one for the platform
 * and one for the toolkit, to a pair of crash reporters and the log. RecordingReports takes the
 * place of the reporters and turns each report into one line of text, so comparing whole lists
 * also checks order and absence. A test hands an error over directly, through a detached task or
 * through event delivery, then compares the recorded lines and the log. A previous toolkit hook
 * has to be set before the install call, because the installed hook passes errors on to the one it
 * found.
 */
#include "app/error_hooks.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <stdexcept>

#include "core/error_hooks.h"
#include "core/log.h"
#include "core/task_helpers.h"
#include "platform/backend/backend_errors.h"

namespace korvane {
namespace {

// Both crash reporters, each report one line: "<reporter> <text>[ fatal]".
struct RecordingReports {
  QStringList lines;

  // The callbacks hold a pointer to this object, so it has to stay in place and outlive each hook
  // installed with them. QCoro tasks start at once and these never suspend, so a line is in the
  // list as soon as the callback returns.
  CrashReports reports() {
    CrashReports r;
    r.recordError = [this](std::exception_ptr error, QString) -> QCoro::Task<void> {
      lines << "mobile " + describeException(error);
      co_return;
    };
    // Only this callback is told whether the error was fatal, so a fatal "boom" gives "mobile
    // boom" but "windows boom fatal".
    r.windowsRecordError = [this](std::exception_ptr error, QString,
                                  bool fatal) -> QCoro::Task<void> {
      lines << "windows " + describeException(error) + (fatal ? " fatal" : "");
      co_return;
    };
    r.recordToolkitError = [this](const ToolkitErrorDetails& details) {
      lines << "mobile toolkit " + describeException(details.exception);
    };
    r.windowsRecordToolkitError = [this](ToolkitErrorDetails details) -> QCoro::Task<void> {
      lines << "windows toolkit " + describeException(details.exception);
      co_return;
    };
    return r;
  }
};

std::exception_ptr errorWithText(const char* text) {
  return std::make_exception_ptr(std::runtime_error(text));
}

// The context "painting" comes back in the expected texts as "while painting".
ToolkitErrorDetails toolkitError(const char* text) {
  return {errorWithText(text), {}, QStringLiteral("painting")};
}

class ErrorHooksTest : public ::testing::Test {
 protected:
  // The installed hooks point into `recorded`. TearDown runs before the fixture's members are
  // destroyed, so no later error can reach a dead object or spill into the next test.
  void TearDown() override {
    ErrorHooks::resetForTests();
    ToolkitErrorHooks::resetForTests();
  }

  RecordingReports recorded;
  LogCapture log;
};

TEST(AdPlatformViewRaceTest, RecognisesEitherTextAnywhere) {
  const struct {
    const char* text;
    bool race;
  } cases[] = {
      {"PlatformException(recreating_view, trying to create a view that exists)", true},
      {"Error: already created platform view with id 3", true},
      {"platform view", false},
      {"Already Created Platform View", false},  // the texts are matched as they are
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAdPlatformViewRace(QString::fromUtf8(c.text)), c.race) << c.text;
    // The overload for exceptions has to give the same answer as the one for plain text.
    EXPECT_EQ(isAdPlatformViewRace(errorWithText(c.text)), c.race) << c.text;
  }
}

TEST_F(ErrorHooksTest, ThePlatformHookReportsToBothAsFatalAndAnswersHandled) {
  EXPECT_TRUE(handlePlatformError(errorWithText("boom"), recorded.reports()));
  EXPECT_EQ(recorded.lines, (QStringList{"mobile boom", "windows boom fatal"}));
}

TEST_F(ErrorHooksTest, ThePlatformHookDropsAdRacesAndTheBackgroundRefreshQuietly) {
  AuthError refresh(QStringLiteral("Invalid Refresh Token"), 400, QStringLiteral("bad_jwt"));
  // The mark has to be set before make_exception_ptr below copies the error; marking the original
  // later would not change the copy.
  refresh.markRaisedByBackgroundRefresh();
  const std::exception_ptr quiet[] = {
      errorWithText("already created platform view"),
      std::make_exception_ptr(refresh),
  };
  // A dropped error still answers true: it counts as handled although nobody hears of it.
  for (const auto& error : quiet) EXPECT_TRUE(handlePlatformError(error, recorded.reports()));
  EXPECT_TRUE(recorded.lines.isEmpty());
  EXPECT_TRUE(log.lines().isEmpty());

  // The same error raised by application code is reported like any other.
  const auto fromApp = std::make_exception_ptr(AuthSessionMissing());
  EXPECT_TRUE(handlePlatformError(fromApp, recorded.reports()));
  EXPECT_EQ(recorded.lines,
            (QStringList{"mobile Auth session missing!", "windows Auth session missing! fatal"}));
}

TEST_F(ErrorHooksTest, ADetachedTaskErrorReachesTheInstalledPlatformHook) {
  installPlatformErrorHook(recorded.reports());

  // The co_return is never reached, but it makes the lambda a coroutine. Without it the error
  // would be thrown at the call itself, before fireAndForget had a task to take it from.
  fireAndForget([]() -> QCoro::Task<void> {
    throw std::runtime_error("lost in a task");
    co_return;
  }());

  // No events are processed in between, so the error has to reach the hook before fireAndForget
  // returns.
  EXPECT_EQ(recorded.lines, (QStringList{"mobile lost in a task", "windows lost in a task fatal"}));
  EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ErrorHooksTest, AToolkitAdRaceWritesOneLineAndGoesNowhereElse) {
  int previousCalls = 0;
  // Set before the install call so that there is a previous hook to skip; the count of 0 at the
  // end shows that an ad race stops before it.
  ToolkitErrorHooks::set([&](const ToolkitErrorDetails&) { ++previousCalls; });
  installToolkitErrorHook(recorded.reports());

  ToolkitErrorHooks::deliver(toolkitError("already created platform view #7"));

  EXPECT_EQ(log.lines(),
            (QStringList{"[ad] suppressed platform-view race: already created platform view #7"}));
  EXPECT_TRUE(recorded.lines.isEmpty());
  EXPECT_EQ(previousCalls, 0);
}

TEST_F(ErrorHooksTest, AToolkitErrorIsReportedThenPassedToThePreviousHook) {
  QStringList order;
  ToolkitErrorHooks::set([&](const ToolkitErrorDetails& details) {
    order = recorded.lines;  // what was reported before the previous hook ran
    order << "previous " + describeException(details.exception) + " while " + details.context;
  });
  installToolkitErrorHook(recorded.reports());

  ToolkitErrorHooks::deliver(toolkitError("layout overflow"));

  // The first two entries are the copy taken inside the previous hook, which proves that both
  // reports were made before it was called.
  EXPECT_EQ(order, (QStringList{"mobile toolkit layout overflow", "windows toolkit layout overflow",
                                "previous layout overflow while painting"}));
  EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ErrorHooksTest, WithoutAPreviousHookAToolkitErrorIsReportedThenDumpedToTheConsole) {
  installToolkitErrorHook(recorded.reports());

  ToolkitErrorHooks::deliver(toolkitError("layout overflow"));

  EXPECT_EQ(recorded.lines,
            (QStringList{"mobile toolkit layout overflow", "windows toolkit layout overflow"}));
  // With no hook to pass the error to, the fallback line is built from the context and the error's
  // text.
  EXPECT_EQ(log.lines(),
            (QStringList{"[toolkit] exception caught while painting: layout overflow"}));
}

// An object whose event handler throws, as a faulty paint or input handler would.
class ThrowingObject : public QObject {
 public:
  bool event(QEvent*) override { throw std::runtime_error("handler failed"); }
};

TEST_F(ErrorHooksTest, AnErrorEscapingEventDeliveryReachesTheToolkitHook) {
  installToolkitErrorHook(recorded.reports());
  ThrowingObject receiver;
  // The name appears in the logged line and tells which object failed.
  receiver.setObjectName("btn_run");
  QEvent event(QEvent::User);

  // The exception ends inside deliverReportingErrors, which answers false in place of the result
  // the handler never gave.
  const bool handled =
      deliverReportingErrors(&receiver, &event, [&] { return receiver.event(&event); });

  EXPECT_FALSE(handled);
  EXPECT_EQ(recorded.lines,
            (QStringList{"mobile toolkit handler failed", "windows toolkit handler failed"}));
  // Fatal on purpose: the lines below index the first entry, which an empty list does not have.
  ASSERT_EQ(log.lines().size(), 1);
  EXPECT_TRUE(log.lines()[0].contains("while delivering User to"));
  EXPECT_TRUE(log.lines()[0].contains("\"btn_run\": handler failed"));
}

}  // namespace
}  // namespace korvane
