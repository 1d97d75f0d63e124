// Reading the crash-report DSN: where envelopes go and how they are signed.
#include "platform/crash_report_client.h"

#include <gtest/gtest.h>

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
      {"http://key:secret@10.0.0.5:9000/reports/7/", "http://10.0.0.5:9000/reports/api/7/envelope/",
       "Sentry sentry_version=7, sentry_client=korvane-crash/1.0, sentry_key=key, "
       "sentry_secret=secret"},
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
                           "https://secretkey@host.example/", "https://secretkey@/1"}) {
    SCOPED_TRACE(text);
    try {
      CrashDsn::parse(text);
      ADD_FAILURE() << "parsed";
    } catch (const CrashReportSetupError& e) {
      EXPECT_EQ(std::string(e.what()).find("secretkey"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace korvane
