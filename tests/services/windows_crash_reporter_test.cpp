// The Windows crash reporter over our crash-report client, against the loopback crash service.
#include "services/windows_crash_reporter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "core/log.h"
#include "engine/errors.h"
#include "platform/crash_report_client.h"
#include "support/fake_clock.h"
#include "support/qt/fake_crash_service.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::FakeClock;
using testing::FakeCrashService;
using testing::FakeTimerSource;
using testing::runSync;
using Json = nlohmann::ordered_json;

// Builds the exception pointer without a throw. The StateError type matters, because the envelope
// test expects its qualified name in the report.
std::exception_ptr failure(const std::string& message) {
  return std::make_exception_ptr(StateError(message));
}

class WindowsCrashReporterTest : public ::testing::Test {
 protected:
  // The reporter is one object for the whole process, so what an earlier test left is cleared
  // first. The clock is fixed so that the event's timestamp can be compared as text.
  void SetUp() override {
    reporter().resetForTests();
    clock.setNowMs(1714558830000);  // 2024-05-01T10:20:30Z
    ASSERT_TRUE(service.start());
  }
  // Runs while the timers, the clock and the folder still exist, since the fixture's members are
  // destroyed after TearDown. The reporter must not keep using them beyond that point.
  void TearDown() override {
    reporter().resetForTests();
    // Nothing half-written is ever left behind.
    EXPECT_TRUE(QDir(folder()).entryList({"*.tmp"}, QDir::Files).isEmpty());
  }

  static WindowsCrashReporter& reporter() { return WindowsCrashReporter::instance(); }

  // A subfolder that the fixture itself never creates, which lets a test check that a reporter
  // without a DSN does not create it either.
  QString folder() const { return dir.filePath("crash-reports"); }
  // Sorted by file name. The test of the fifty-report limit relies on this order being the order
  // in which the reports were made.
  QStringList saved() const {
    return QDir(folder()).entryList({"*.envelope"}, QDir::Files, QDir::Name);
  }

  WindowsCrashReporterOptions options(QString dsn) {
    WindowsCrashReporterOptions o;
    o.dsn = std::move(dsn);
    o.folder = folder();
    o.release = "1.4.2";
    o.timers = &timers;
    o.clock = &clock;
    return o;
  }
  void givenStarted() { runSync(reporter().init(options(service.dsn()))); }

  // A report, waited for until the service has it.
  const FakeCrashService::Envelope& reportAndReceive(const std::string& message, bool fatal) {
    // The count is taken before the report is made. Waiting for one more than that keeps an
    // earlier report from being taken for this one. The returned reference points into the
    // service's list, so it should be used before another report arrives.
    const int before = service.accepted().size();
    runSync(reporter().recordError(failure(message), "at main()", fatal));
    EXPECT_TRUE(service.waitForAccepted(before + 1));
    return service.accepted().back();
  }

  // Declared in order of dependence: the timers need the clock and the service needs the timers.
  // Destruction runs the other way round.
  QTemporaryDir dir;
  FakeClock clock;
  FakeTimerSource timers{&clock};
  FakeCrashService service{timers};
};

// Goes through three ways of being off: never started, a start that failed, and closed after a
// good start. Requests and files are checked once at the end, so a leak from any of the three
// fails the test.
TEST_F(WindowsCrashReporterTest, AReportWhileOffIsDropped) {
  // given: never started
  runSync(reporter().recordError(failure("before init"), {}, true));

  // given: a start that fails
  {
    // The capture lives in its own block, so it ends before the later calls. A malformed DSN shows
    // up as a log line, and `init` still completes normally.
    LogCapture log;
    runSync(reporter().init(options("not a dsn")));
    EXPECT_TRUE(log.contains("[windows_crash_reporter] init failed, reporting disabled: "));
  }
  EXPECT_FALSE(reporter().isOn());
  runSync(reporter().recordError(failure("after failed init"), {}, true));
  runSync(reporter().setUser("u1"));
  runSync(reporter().close());

  // given: a start that worked, then a close
  reporter().resetForTests();
  givenStarted();
  runSync(reporter().close());
  EXPECT_FALSE(reporter().isOn());
  runSync(reporter().recordError(failure("after close"), {}, true));
  runSync(reporter().recordToolkitError({failure("after close"), {}, "build"}));

  // A wrongly sent report would go out asynchronously, so the empty request list means something
  // only after a short wait.
  QTest::qWait(50);
  EXPECT_TRUE(service.server().requests().isEmpty());
  EXPECT_TRUE(saved().isEmpty());
}

TEST_F(WindowsCrashReporterTest, LevelsFollowFatal) {
  givenStarted();
  EXPECT_EQ(reportAndReceive("from a hook", true).event["level"], "fatal");
  EXPECT_EQ(reportAndReceive("caught", false).event["level"], "error");

  runSync(reporter().recordToolkitError({failure("in a widget"), "at paint()", "painting"}));
  // Two reports came before this one, so the third is the one from the toolkit. That call takes no
  // fatal flag and still has to arrive as fatal.
  ASSERT_TRUE(service.waitForAccepted(3));
  EXPECT_EQ(service.accepted().back().event["level"], "fatal");
  // Accepted reports leave nothing on disk.
  EXPECT_TRUE(QTest::qWaitFor([&] { return saved().isEmpty(); }));
}

// Three reports from one running session, so a change of user has to take effect without a
// restart. Without a user the key is absent, not null.
TEST_F(WindowsCrashReporterTest, ReportsCarryTheUserWhileOneIsSet) {
  givenStarted();
  EXPECT_FALSE(reportAndReceive("anonymous", false).event.contains("user"));

  runSync(reporter().setUser("u1"));
  EXPECT_EQ(reportAndReceive("signed in", false).event["user"], Json({{"id", "u1"}}));

  runSync(reporter().clearUser());
  EXPECT_FALSE(reportAndReceive("signed out", false).event.contains("user"));
}

TEST_F(WindowsCrashReporterTest, AnEnvelopeHoldsOnlyTheEventsFields) {
  givenStarted();
  runSync(reporter().setUser("u1"));
  const auto& envelope = reportAndReceive("Project store failed", true);

  const Json& event = envelope.event;
  std::set<std::string> keys;
  // The key set is compared as a whole, so any field added to the event fails this test until it
  // is listed here on purpose.
  for (const auto& [key, value] : event.items()) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{"event_id", "timestamp", "platform", "level", "release",
                                         "exception", "extra", "user"}));
  EXPECT_EQ(event["event_id"].get<std::string>().size(), 32u);
  // The envelope header repeats the event's own id and holds nothing else.
  EXPECT_EQ(envelope.header, Json({{"event_id", event["event_id"]}}));
  EXPECT_EQ(event["timestamp"], "2024-05-01T10:20:30.000Z");
  EXPECT_EQ(event["platform"], "native");
  EXPECT_EQ(event["release"], "1.4.2");
  // Two adjacent raw strings form one JSON text. `ordered_json` compares objects in member order,
  // so "type" has to come before "value" in the event as well.
  EXPECT_EQ(event["exception"], Json::parse(R"({"values":[{"type":"korvane::StateError",)"
                                            R"("value":"Project store failed"}]})"));
  EXPECT_EQ(event["extra"], Json({{"stack", "at main()"}}));
  EXPECT_EQ(event["user"], Json({{"id", "u1"}}));

  const auto& request = service.server().requests().back();
  EXPECT_EQ(request.header("content-type"), "application/x-sentry-envelope");
  EXPECT_EQ(request.header("x-sentry-auth"),
            "Sentry sentry_version=7, sentry_client=korvane-crash/1.0, "
            "sentry_key=test-public-key");
}

TEST_F(WindowsCrashReporterTest, CloseWaitsAtMostOneSecondThenStaysOff) {
  givenStarted();
  // Set before the report is made, so that its request is the one left hanging.
  service.server().stallNext();
  // A report completes once on disk, whatever the service does.
  runSync(reporter().recordError(failure("while closing"), {}, true));
  EXPECT_EQ(saved().size(), 1);
  // Closing has something to wait for only when the request is already under way.
  ASSERT_TRUE(service.server().waitForRequests(1));

  auto closing = reporter().close();
  // Stops one millisecond short of the limit. After pending events have run, the close must still
  // be waiting for the stalled request.
  timers.advance(WindowsCrashReporter::kCloseWaitMs - 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(closing.isReady());

  timers.advance(1);
  runSync(std::move(closing));
  EXPECT_FALSE(reporter().isOn());
  runSync(reporter().recordError(failure("after close"), {}, true));
  // Time for a wrongly sent report to show up. The single request counted next is the stalled one
  // from before the close.
  QTest::qWait(50);
  EXPECT_EQ(service.server().requests().size(), 1);
  // The cut report waits for the next start.
  EXPECT_EQ(saved().size(), 1);
}

TEST_F(WindowsCrashReporterTest, AnUnsentReportArrivesAfterTheNextStart) {
  givenStarted();
  // The 503 refuses the first attempt, so the report has to survive on disk.
  service.server().failNext(503, R"({"detail":"overloaded"})");
  runSync(reporter().recordError(failure("kept"), {}, false));
  ASSERT_TRUE(service.server().waitForRequests(1));
  // The request is seen before its answer has been handled, so the pause lets the reporter deal
  // with the 503 before the file is counted.
  QTest::qWait(50);
  EXPECT_TRUE(service.accepted().isEmpty());
  ASSERT_EQ(saved().size(), 1);

  // when: the next process starts
  reporter().resetForTests();
  // Same folder and same DSN as before, so the reset followed by this start acts as a new process
  // that finds the old file.
  givenStarted();

  ASSERT_TRUE(service.waitForAccepted(1));
  EXPECT_EQ(service.accepted()[0].event["exception"]["values"][0]["value"], "kept");
  EXPECT_TRUE(QTest::qWaitFor([&] { return saved().isEmpty(); }));
}

TEST_F(WindowsCrashReporterTest, TheFiftyFirstSavedReportDropsTheOldest) {
  service.stop();  // nothing is accepted: every report stays on disk
  givenStarted();
  // Each call is waited for until its report is on disk, so the reports are saved in the order of
  // their numbers. The 51st exceeds the limit of 50 and pushes out report 1, leaving 2 to 51.
  for (int i = 1; i <= 51; ++i) {
    runSync(reporter().recordError(failure("report " + std::to_string(i)), {}, false));
  }
  const QStringList files = saved();
  ASSERT_EQ(files.size(), 50);
  auto messageOf = [&](const QString& name) {
    QFile file(QDir(folder()).filePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // An envelope is stored as lines: its header, the item header, then the event, so index 2 is
    // the event's JSON.
    const QList<QByteArray> lines = file.readAll().split('\n');
    return Json::parse(lines.value(2).toStdString())["exception"]["values"][0]["value"];
  };
  EXPECT_EQ(messageOf(files.first()), "report 2");
  EXPECT_EQ(messageOf(files.last()), "report 51");
}

TEST_F(WindowsCrashReporterTest, AnEmptyDsnWritesOneLogLineAndNothingElse) {
  LogCapture log;
  runSync(reporter().init(options("")));
  runSync(reporter().setUser("u1"));
  runSync(reporter().recordError(failure("nowhere"), {}, true));
  runSync(reporter().close());

  // Compares the complete list of captured lines, so a further line from the later calls would
  // fail the test too.
  EXPECT_EQ(log.lines(),
            QStringList{"[windows_crash_reporter] No crash-report DSN configured: crash "
                        "reporting is off"});
  EXPECT_FALSE(QDir(folder()).exists());
  QTest::qWait(50);
  EXPECT_TRUE(service.server().requests().isEmpty());
}

// The mobile reporter has no backend on this system: every operation returns at once.
TEST(CrashReporterTest, EveryOperationReturnsAtOnce) {
  // Readiness is checked directly on the returned futures, with no event loop run in between, so
  // an operation that finished later would fail here.
  CrashReporter& mobile = CrashReporter::instance();
  EXPECT_TRUE(mobile.init().isReady());
  EXPECT_TRUE(mobile.recordError(failure("x"), "at main()").isReady());
  mobile.recordToolkitError({failure("x"), {}, "build"});
  EXPECT_TRUE(mobile.setUserId("u1").isReady());
  EXPECT_TRUE(mobile.setUserId(std::nullopt).isReady());
  EXPECT_TRUE(mobile.deleteUnsentReports().isReady());
}

}  // namespace
}  // namespace korvane
