// The update check against a loopback manifest, and the version comparison it rests on.
#include "services/update_checker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include "services/windows_crash_reporter.h"
#include "support/fake_clock.h"
#include "support/qt/fake_crash_service.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/loopback_http_server.h"
#include "support/qt/run_sync.h"

namespace korvane {

// Readable failures of the result family.
void PrintTo(const UpdateResult& result, std::ostream* os) {
  // The visitor is compiled once for each alternative of the variant, and `if constexpr` discards
  // the branches that don't match. That is why `r.version` and `r.url` can be used here although
  // some alternatives have no such fields. An alternative added without a branch would print
  // nothing. The function sits in the same namespace as the result types so that GoogleTest finds
  // it by argument-dependent lookup.
  std::visit(
      [os](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, UpdateUpToDate>) *os << "UpdateUpToDate";
        if constexpr (std::is_same_v<T, UpdateError>) *os << "UpdateError";
        if constexpr (std::is_same_v<T, UpdateNoService>) *os << "UpdateNoService";
        if constexpr (std::is_same_v<T, UpdateAvailable>) {
          *os << "UpdateAvailable(" << r.version.toStdString() << ", " << r.url.toStdString()
              << ")";
        }
        if constexpr (std::is_same_v<T, UpdateMandatory>) {
          *os << "UpdateMandatory(" << r.version.toStdString() << ", " << r.url.toStdString()
              << ")";
        }
      },
      result);
}

namespace {

using testing::FakeClock;
using testing::FakeCrashService;
using testing::FakeTimerSource;
using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::runSync;

// Has to stay equal to the address inside the 1.4.10 manifest of the table below, since that row
// expects it back unchanged.
constexpr char kUrl[] = "https://example.com/dl/Korvane-Setup.exe";

class UpdateCheckerTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no check runs against a
  // server that did not start.
  void SetUp() override { ASSERT_TRUE(site.start()); }

  UpdateCheckOptions options() {
    UpdateCheckOptions o;
    o.host = site.url().mid(QStringLiteral("http://").size());
    o.plainHttp = true;
    o.timers = &timers;
    return o;
  }
  UpdateResult check(const QString& current) {
    return runSync(UpdateChecker::checkWindows(current, options()));
  }

  // The order of these members matters. The timers take the clock and the server takes the timers,
  // while its handler reads `status` and `manifest`. Members are destroyed in reverse, so the
  // server goes before the things it uses.
  FakeClock clock;
  FakeTimerSource timers{&clock};
  int status = 200;
  QByteArray manifest;
  LoopbackHttpServer site{
      timers, [this](const RecordedRequest& request) {
        // A check that asks for another path or uses another method gets a 404 with an empty body,
        // so it cannot pass by accident on the manifest.
        if (request.method != "GET" || request.path != u"/downloads/latest.json") {
          return LoopbackHttpServer::Answer{404, {}};
        }
        // Both values are read when the request arrives, so a test may set them at any time before
        // it calls `check`.
        return LoopbackHttpServer::Answer{status, manifest};
      }};
};

TEST_F(UpdateCheckerTest, TheManifestDecidesTheResult) {
  struct Case {
    const char* current;
    const char* body;
    UpdateResult expected;
  };
  const QString url = kUrl;
  // Pieces compare as numbers: 1.4.10 is newer than 1.4.2 because 10 > 2, although plain text
  // order says the opposite. A `minVersion` of 1.5 lies above 1.4.2 and makes the update
  // mandatory, while one equal to the current version, or an empty one, leaves it optional. With
  // 3.0.0 installed and 2.0.0 offered the answer is up to date even under a `minVersion` of 9, so
  // the minimum counts only once the offer is newer.
  const Case cases[] = {
      {"1.4.2", R"({"windows":{"version":"1.4.2","url":"x"}})", UpdateUpToDate{}},
      {"1.4.2",
       R"({"windows":{"version":"1.4.10","url":"https://example.com/dl/Korvane-Setup.exe"}})",
       UpdateAvailable{"1.4.10", url}},
      {"1.4.2", R"({"windows":{"version":"1.4","url":"x"}})", UpdateUpToDate{}},
      {"1.4.2", R"({"windows":{"version":"2.0.0","minVersion":"1.5","url":"https://h/u"}})",
       UpdateMandatory{"2.0.0", "https://h/u"}},
      {"1.4.2", R"({"windows":{"version":"2.0.0","minVersion":"1.4.2","url":"https://h/u"}})",
       UpdateAvailable{"2.0.0", "https://h/u"}},
      {"1.4.2", R"({"windows":{"version":"2.0.0","minVersion":"","url":"https://h/u"}})",
       UpdateAvailable{"2.0.0", "https://h/u"}},
      {"3.0.0", R"({"windows":{"version":"2.0.0","minVersion":"9","url":"https://h/u"}})",
       UpdateUpToDate{}},
      {"1.4.2",
       R"({"linux":{"version":"2.0.0","url":"https://h/u"},"windows":{"version":"2.0.0","url":"https://h/u"}})",
       UpdateAvailable{"2.0.0", "https://h/u"}},
      // The manifest's form is checked before any comparison.
      {"1.4.2", R"({"mac":{"version":"2.0.0","url":"https://h/u"}})", UpdateError{}},
      {"1.4.2", R"({"windows":{"version":"","url":"https://h/u"}})", UpdateError{}},
      {"1.4.2", R"({"windows":{"url":"https://h/u"}})", UpdateError{}},
      {"1.4.2", R"({"windows":{"version":"2.0.0"}})", UpdateError{}},
      {"1.4.2", R"([{"windows":{"version":"2.0.0","url":"https://h/u"}}])", UpdateError{}},
      {"1.4.2", R"({"windows":"2.0.0"})", UpdateError{}},
      {"1.4.2", R"({"windows":{"version":2,"url":"https://h/u"}})", UpdateError{}},
      {"1.4.2", R"({"windows":{"version":"2.0.0","minVersion":1,"url":"https://h/u"}})",
       UpdateError{}},
      {"1.4.2", R"({"windows":{"version":"2.0.0","url":null}})", UpdateError{}},
      // An offered download opens only over https to a named host; an up-to-date answer opens
      // nothing, so its address is not judged.
      {"1.4.2", R"({"windows":{"version":"2.0.0","url":""}})", UpdateError{}},
      {"1.4.2", R"({"windows":{"version":"2.0.0","url":"http://h/setup.exe"}})", UpdateError{}},
      {"1.4.2", R"({"windows":{"version":"2.0.0","minVersion":"9","url":"file:///C:/x.exe"}})",
       UpdateError{}},
      {"1.4.2", R"({"windows":{"version":"2.0.0","url":"ftp://h/setup.exe"}})", UpdateError{}},
      {"1.4.2", R"({"windows":{"version":"2.0.0","url":"https:///no-host"}})", UpdateError{}},
      {"1.4.2", R"({"windows":{"version":"2.0.0","url":"setup.exe"}})", UpdateError{}},
  };
  for (const Case& c : cases) {
    // The rows share one assertion, so the manifest text is what tells which row failed.
    SCOPED_TRACE(c.body);
    manifest = c.body;
    EXPECT_EQ(check(c.current), c.expected);
  }
  // Stops here on an empty list, because `back()` below needs at least one request.
  ASSERT_FALSE(site.requests().isEmpty());
  EXPECT_EQ(site.requests().back().method, "GET");
  EXPECT_EQ(site.requests().back().path, "/downloads/latest.json");
}

TEST_F(UpdateCheckerTest, AnErrorStatusIsAnErrorEvenWithAValidManifest) {
  status = 500;
  manifest = R"({"windows":{"version":"2.0.0","url":"u"}})";
  EXPECT_EQ(check("1.4.2"), UpdateResult(UpdateError{}));
}

// Follows a parse failure from the checker through the process-wide crash reporter to the fake
// crash service. The reporter has to be running before the check starts, because a report made
// while it is off is dropped.
TEST_F(UpdateCheckerTest, AnHtmlPageIsAnErrorAndOneReportAtLevelError) {
  QTemporaryDir dir;
  FakeCrashService crashes(timers);
  ASSERT_TRUE(crashes.start());
  // The reporter is a singleton and may carry state from an earlier test. It is reset again at the
  // end because its options point to timers, a clock and a folder that do not outlive this test.
  WindowsCrashReporter::instance().resetForTests();
  WindowsCrashReporterOptions reporting;
  reporting.dsn = crashes.dsn();
  reporting.folder = dir.path();
  reporting.release = "1.4.2";
  reporting.timers = &timers;
  reporting.clock = &clock;
  runSync(WindowsCrashReporter::instance().init(reporting));

  manifest = "<!DOCTYPE html><html><body>Sign in to the Wi-Fi</body></html>";
  EXPECT_EQ(check("1.4.2"), UpdateResult(UpdateError{}));

  ASSERT_TRUE(crashes.waitForAccepted(1));
  // Real time for a possible second report to arrive. Without the pause the count of exactly one
  // could be taken too early.
  QTest::qWait(50);
  ASSERT_EQ(crashes.accepted().size(), 1);
  const auto& event = crashes.accepted()[0].event;
  EXPECT_EQ(event["level"], "error");
  EXPECT_EQ(event["exception"]["values"][0]["type"], "korvane::FormatError");
  WindowsCrashReporter::instance().resetForTests();
}

// Found by fuzzing: the JSON reader refuses a number beyond a double with an error of another
// kind than its syntax errors, which escaped the check instead of ending as an error.
TEST_F(UpdateCheckerTest, ANumberBeyondADoubleIsAnError) {
  manifest = R"({"windows":{"version":"2.0.0","url":"u","size":1e400}})";
  EXPECT_EQ(check("1.4.2"), UpdateResult(UpdateError{}));
}

// Moves the fake time to one millisecond before the limit and then onto it, which pins the limit
// exactly without a real wait.
TEST_F(UpdateCheckerTest, NoWholeAnswerWithinTenSecondsIsAnError) {
  site.stallNext();
  auto checking = UpdateChecker::checkWindows("1.4.2", options());
  // The request has to be at the server before time moves, so that the limit runs out on a stalled
  // answer and not on a check still being set up.
  ASSERT_TRUE(site.waitForRequests(1));

  timers.advance(UpdateChecker::kTimeLimitMs - 1);
  // Lets queued events run, so that a check which gave up too early would show as ready in the
  // next line.
  QCoreApplication::processEvents();
  EXPECT_FALSE(checking.isReady());

  timers.advance(1);
  EXPECT_EQ(runSync(std::move(checking)), UpdateResult(UpdateError{}));
}

TEST_F(UpdateCheckerTest, WithoutAnUsableHostThereIsNoServiceAndNoRequest) {
  // An empty host, blanks, a user part and a space inside the name. The other options are the
  // working ones, so the host alone decides the result.
  for (const char* host : {"", "   ", "user@example.com", "exa mple.com"}) {
    SCOPED_TRACE(host);
    UpdateCheckOptions o = options();
    o.host = host;
    EXPECT_EQ(runSync(UpdateChecker::checkWindows("1.4.2", o)), UpdateResult(UpdateNoService{}));
  }
  // Gives a stray request time to reach the server before the list is checked, once for the four
  // hosts together.
  QTest::qWait(20);
  EXPECT_TRUE(site.requests().isEmpty());
}

// The flag alone does not give http: a named host keeps https with the flag set, and a loopback
// address gets http only while the flag is on. The port is kept in both forms.
TEST(UpdateManifestUrlTest, PlainHttpOnlyForLoopback) {
  UpdateCheckOptions o;
  o.plainHttp = true;
  o.host = "korvane.example";
  EXPECT_EQ(UpdateChecker::manifestUrl(o).toString(),
            "https://korvane.example/downloads/latest.json");
  o.host = "127.0.0.1:8080";
  EXPECT_EQ(UpdateChecker::manifestUrl(o).toString(),
            "http://127.0.0.1:8080/downloads/latest.json");
  o.plainHttp = false;
  EXPECT_EQ(UpdateChecker::manifestUrl(o).toString(),
            "https://127.0.0.1:8080/downloads/latest.json");
}

// Missing pieces count as 0, so 1.2 equals 1.2.0 but is below 1.2.0.1. A piece that is not a plain
// number also counts as 0: "3+4", "a", the empty piece in "1..3", and the twenty-digit number,
// which no 64-bit integer can hold.
TEST(CompareVersionDottedTest, ComparesPieceByPiece) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"1.2", "1.2.0", 0},     {"1.10", "1.9", 1},
      {"1.2.3+4", "1.2.0", 0}, {"1.4.2", "1.4.10", -1},
      {"2", "1.99.99", 1},     {"1..3", "1.0.3", 0},
      {"1.a", "1.0", 0},       {"", "0", 0},
      {"1.2", "1.2.0.1", -1},  {"1.99999999999999999999", "1.0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int result = compareVersionDotted(c.a, c.b);
    // Reduces the result to its sign, so the comparison may return any magnitude: 8 gives 1 - 0 =
    // 1, and -8 gives 0 - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
  }
}

}  // namespace
}  // namespace korvane
