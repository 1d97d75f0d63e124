// Reading the crash-report DSN: where envelopes go and how they are signed.
#include "platform/crash_report_client.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/fake_clock.h"
#include "support/qt/fake_crash_service.h"
#include "support/qt/fake_timer_source.h"

namespace korvane {
namespace {

TEST(CrashDsnTest, ADsnGivesTheEnvelopeEndpointAndAuthHeader) {
  struct Case {
    const char* dsn;
    const char* endpoint;
    const char* auth;
  };
  const Case cases[] = {
      {"https://abc123@o1.ingest.example.io/4507",
       "https://o1.ingest.example.io/api/4507/envelope/",
       "Sentry sentry_version=7, sentry_client=korvane-crash/1.0, sentry_key=abc123"},
      {"https://key:secret@10.0.0.5:9000/reports/7/",
       "https://10.0.0.5:9000/reports/api/7/envelope/",
       "Sentry sentry_version=7, sentry_client=korvane-crash/1.0, sentry_key=key, "
       "sentry_secret=secret"},
      {"http://key@127.0.0.1:9000/7", "http://127.0.0.1:9000/api/7/envelope/",
       "Sentry sentry_version=7, sentry_client=korvane-crash/1.0, sentry_key=key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dsn);
    const CrashDsn dsn = CrashDsn::parse(c.dsn);
    EXPECT_EQ(dsn.envelopeUrl().toString(), c.endpoint);
    EXPECT_EQ(dsn.authHeader(), c.auth);
  }
}

TEST(CrashDsnTest, AnUnusableDsnIsASetupErrorThatNeverShowsTheKey) {
  for (const char* text : {"not a dsn", "ftp://key@host/1", "https://host.example/1",
                           "https://secretkey@host.example/", "https://secretkey@/1",
                           "http://secretkey@10.0.0.5:9000/7", "HTTP://secretkey@example.org/7"}) {
    SCOPED_TRACE(text);
    try {
      CrashDsn::parse(text);
      ADD_FAILURE() << "parsed";
    } catch (const CrashReportSetupError& e) {
      EXPECT_EQ(std::string(e.what()).find("secretkey"), std::string::npos);
    }
  }
}

// A saved report stays on the disk until sent: only its user may read it, and it does not carry
// the user's home folder in its paths nor an address in its texts.
TEST(CrashReportClientTest, ASavedReportHidesTheHomeFolderAndOnlyItsUserMayReadIt) {
  QTemporaryDir dir;
  testing::FakeClock clock;
  clock.setNowMs(1714558830000);
  testing::FakeTimerSource timers{&clock};
  testing::FakeCrashService service{timers};
  ASSERT_TRUE(service.start());
  CrashReportClientOptions options;
  options.dsn = CrashDsn::parse(service.dsn());
  service.stop();  // nothing is sent, so the report stays saved
  options.folder = dir.filePath("reports");
  options.release = "1.4.2";
  options.timers = &timers;
  options.clock = &clock;
  options.homeFolder = "/home/ada";

  CrashReportClient client(options);
  client.capture(
      "StateError", "Cannot read /home/ada/Documents/a.korvan of ada.lovelace@example.com",
      "at load(/home/ada/src/x.cpp:3)\nat /home/adam/y.cpp\nfor ada@mail.example.org", "error");

  const QStringList saved = QDir(options.folder).entryList({"*.envelope"}, QDir::Files);
  ASSERT_EQ(saved.size(), 1);
  const QString path = QDir(options.folder).filePath(saved[0]);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray envelope = file.readAll();
  EXPECT_FALSE(envelope.contains("/home/ada/")) << envelope.toStdString();
  EXPECT_TRUE(envelope.contains("Cannot read ~/Documents/a.korvan of a…@example.com"))
      << envelope.toStdString();
  EXPECT_TRUE(envelope.contains("for a…@mail.example.org"));
  EXPECT_FALSE(envelope.contains("lovelace")) << "no address in the clear";
  EXPECT_TRUE(envelope.contains("at load(~/src/x.cpp:3)"));
  EXPECT_TRUE(envelope.contains("/home/adam/y.cpp")) << "another user's folder is no home";

  const auto owner = QFile::ReadOwner | QFile::WriteOwner;
  const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFile::permissions(path) & (owner | others), owner);
  EXPECT_EQ(QFile::permissions(options.folder) & (owner | QFile::ExeOwner | others),
            owner | QFile::ExeOwner);
}

}  // namespace
}  // namespace korvane
