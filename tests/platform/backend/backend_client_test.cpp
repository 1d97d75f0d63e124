#include "platform/backend/backend_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "core/log.h"
#include "engine/errors.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::FakeJson;
using testing::LoopbackBackend;
using testing::runSync;

constexpr int kLimitMs = 5000;

class BackendClientTest : public ::testing::Test {
 protected:
  BackendClient& client() { return *backend.client; }
  testing::FakeBackend& fake() { return backend.fake; }
  const testing::RecordedRequest& lastRequest() { return fake().requests().constLast(); }

  void givenProjectRow(const QString& id, const QString& owner, FakeJson body = {{"name", "P"}}) {
    fake().seed("projects", {{"id", id.toStdString()},
                             {"owner", owner.toStdString()},
                             {"name", "P"},
                             {"body", body},
                             {"updated_at", "2024-05-01T10:00:00.000000+00:00"}});
  }

  LoopbackBackend backend{kLimitMs};
};

TEST_F(BackendClientTest, SignedInRequestsCarryTheKeyAndTheAccessToken) {
  const BackendSession session = backend.signIn("u1");
  runSync(client().from("profiles").select());
  EXPECT_EQ(lastRequest().header("apikey"), testing::FakeBackend::kPublishableKey);
  EXPECT_EQ(lastRequest().header("authorization"), "Bearer " + session.accessToken.toUtf8());

  backend.sessions.signOut();
  runSync(client().from("announcements").select());
  EXPECT_EQ(lastRequest().header("authorization"),
            QByteArray("Bearer ") + testing::FakeBackend::kPublishableKey);
}

TEST_F(BackendClientTest, SelectSendsColumnsFiltersOrderAndLimit) {
  fake().seed("announcements", {{"id", 1}, {"title", "old"}, {"published_at", "2024-01-01"}});
  fake().seed("announcements", {{"id", 2}, {"title", "draft"}, {"published_at", nullptr}});
  fake().seed("announcements", {{"id", 3}, {"title", "new"}, {"published_at", "2024-03-01"}});

  const FakeJson rows =
      runSync(client().from("announcements").order("published_at").limit(2).select("id, title"));

  EXPECT_EQ(lastRequest().method, "GET");
  EXPECT_EQ(lastRequest().path, "/rest/v1/announcements");
  EXPECT_EQ(lastRequest().param("select"), "id,title");
  EXPECT_EQ(lastRequest().param("order"), "published_at.desc.nullslast");
  EXPECT_EQ(lastRequest().param("limit"), "2");
  EXPECT_EQ(rows, FakeJson::parse(R"([{"id":3,"title":"new"},{"id":1,"title":"old"}])"));
}

TEST_F(BackendClientTest, FilterValuesArriveLiterally) {
  backend.signIn("u1");
  const QStringList values = {"x&owner=neq.y", "a+b", "50%25 z", "a#b", "ü ß"};
  for (const QString& value : values) givenProjectRow(value, "u1");

  for (const QString& value : values) {
    SCOPED_TRACE(value.toStdString());
    const auto row = runSync(client().from("projects").eq("id", value).selectMaybeSingle("id"));
    EXPECT_EQ(lastRequest().param("id"), "eq." + value);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(QString::fromStdString((*row)["id"].get<std::string>()), value);
  }
}

TEST_F(BackendClientTest, AtMostOneRowGivesNoneTheRowOrAFailureForSeveral) {
  backend.signIn("u1");
  EXPECT_FALSE(runSync(client().from("projects").eq("owner", "u1").selectMaybeSingle("id")));

  givenProjectRow("p1", "u1");
  const auto one = runSync(client().from("projects").eq("owner", "u1").selectMaybeSingle("id"));
  EXPECT_EQ(one, FakeJson({{"id", "p1"}}));

  givenProjectRow("p2", "u1");
  try {
    runSync(client().from("projects").eq("owner", "u1").selectMaybeSingle("id"));
    ADD_FAILURE() << "two rows were taken for at most one";
  } catch (const RestError& e) {
    EXPECT_EQ(e.code(), "PGRST116");
  }
}

TEST_F(BackendClientTest, ExactlyOneRowIsEnforcedByTheServer) {
  backend.signIn("u1");
  try {
    runSync(client().from("profiles").eq("id", "u1").selectSingle("display_name"));
    ADD_FAILURE() << "no row was taken for exactly one";
  } catch (const RestError& e) {
    EXPECT_EQ(e.status(), 406);
    EXPECT_EQ(e.code(), "PGRST116");
    EXPECT_EQ(e.details(), "The result contains 0 rows");
  }
  EXPECT_EQ(lastRequest().header("accept"), "application/vnd.pgrst.object+json");

  fake().seed("profiles", {{"id", "u1"}, {"display_name", "Ada"}});
  EXPECT_EQ(runSync(client().from("profiles").eq("id", "u1").selectSingle("display_name")),
            FakeJson({{"display_name", "Ada"}}));
}

TEST_F(BackendClientTest, InsertAsksForNothingBack) {
  runSync(client().from("support_requests").insert({{"topic", "t"}}));
  EXPECT_EQ(lastRequest().method, "POST");
  EXPECT_EQ(lastRequest().header("prefer"), "return=minimal");
  EXPECT_EQ(lastRequest().header("content-type"), "application/json");
  EXPECT_EQ(FakeJson::parse(lastRequest().body.toStdString()), FakeJson({{"topic", "t"}}));
  EXPECT_EQ(fake().rows("support_requests").size(), 1u);
}

TEST_F(BackendClientTest, UpsertMergesOnTheConflictColumnAndGivesTheRow) {
  backend.signIn("u1");
  fake().seed("profiles", {{"id", "u1"}, {"display_name", "Old"}});

  const FakeJson row =
      runSync(client()
                  .from("profiles")
                  .upsertSingle({{"id", "u1"}, {"display_name", "New"}}, "id", "id, display_name"));

  EXPECT_EQ(row, FakeJson({{"id", "u1"}, {"display_name", "New"}}));
  EXPECT_EQ(lastRequest().param("on_conflict"), "id");
  EXPECT_EQ(lastRequest().header("prefer"), "resolution=merge-duplicates,return=representation");
  EXPECT_EQ(fake().rows("profiles").size(), 1u);
}

TEST_F(BackendClientTest, UpdateGivesTheUpdatedColumnsAndRemoveDeletes) {
  backend.signIn("u1");
  fake().seed("profiles", {{"id", "u1"}, {"display_name", "Old"}});

  const FakeJson rows = runSync(
      client().from("profiles").eq("id", "u1").update({{"display_name", "New"}}, "display_name"));
  EXPECT_EQ(lastRequest().method, "PATCH");
  EXPECT_EQ(rows, FakeJson::parse(R"([{"display_name":"New"}])"));

  runSync(client().from("profiles").eq("id", "u1").remove());
  EXPECT_EQ(lastRequest().method, "DELETE");
  EXPECT_TRUE(fake().rows("profiles").empty());
}

TEST_F(BackendClientTest, ProceduresTakeParametersAndGiveTheirResult) {
  fake().setPendingVerification("a@example.org", true);
  EXPECT_EQ(runSync(client().rpc("email_pending_verification", {{"p_email", "a@example.org"}})),
            FakeJson(true));
  EXPECT_EQ(lastRequest().path, "/rest/v1/rpc/email_pending_verification");
  EXPECT_EQ(runSync(client().rpc("email_pending_verification", {{"p_email", "b@example.org"}})),
            FakeJson(false));

  backend.signIn("u1");
  givenProjectRow("p1", "u1");
  givenProjectRow("p2", "someone-else");
  EXPECT_TRUE(runSync(client().rpc("delete_own_account")).is_null());
  ASSERT_EQ(fake().rows("projects").size(), 1u);
  EXPECT_EQ(fake().rows("projects")[0]["id"], "p2");

  try {
    runSync(client().rpc("no_such_procedure"));
    ADD_FAILURE() << "an unknown procedure succeeded";
  } catch (const RestError& e) {
    EXPECT_EQ(e.status(), 404);
    EXPECT_EQ(e.code(), "PGRST202");
  }
}

// ---- Failure kinds

TEST_F(BackendClientTest, AnExpiredTokenIsARestErrorWithItsCode) {
  const BackendSession session = backend.signIn("u1");
  fake().expire(session.accessToken);
  try {
    runSync(client().from("projects").select("id"));
    ADD_FAILURE() << "an expired token was accepted";
  } catch (const RestError& e) {
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(e.code(), "PGRST301");
    EXPECT_EQ(e.message(), "JWT expired");
  }
}

TEST_F(BackendClientTest, AnErrorBodyGivesEveryFieldAndAnyOtherBodyTheStatus) {
  struct Case {
    QByteArray body;
    QString code, message, details, hint;
  };
  const Case cases[] = {
      {R"({"code":"23514","message":"check failed","details":"d","hint":"h"})", "23514",
       "check failed", "d", "h"},
      {R"({"code":"P0001","message":"m","details":null})", "P0001", "m", "", ""},
      {"<html>Bad gateway</html>", "", "Bad Gateway", "", ""},
      {"", "", "Bad Gateway", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    fake().failNext(502, c.body);
    try {
      runSync(client().from("announcements").select());
      ADD_FAILURE() << "a failure status was taken for success";
    } catch (const RestError& e) {
      EXPECT_EQ(e.status(), 502);
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.details(), c.details);
      EXPECT_EQ(e.hint(), c.hint);
    }
  }
}

TEST_F(BackendClientTest, AnAnswerThatIsNotWhatWasAskedForIsAFormatError) {
  fake().failNext(200, "not json");
  EXPECT_THROW(runSync(client().from("announcements").select()), FormatError);
  fake().failNext(200, R"({"id":1})");
  EXPECT_THROW(runSync(client().from("announcements").select()), FormatError);
}

TEST_F(BackendClientTest, ARefusedOrDroppedConnectionIsANetworkError) {
  // Every connection is cut as its request arrives, with no byte of an answer, the HTTP layer's
  // own re-sends included: nothing it could read as an answer, however its socket's events
  // interleave.
  fake().setOffline(true);
  EXPECT_THROW(runSync(client().from("announcements").select()), NetworkError);
  EXPECT_GE(fake().requests().size(), 1);
  fake().setOffline(false);

  fake().stop();
  EXPECT_THROW(runSync(client().from("announcements").select()), NetworkError);
}

TEST_F(BackendClientTest, AStalledAnswerIsATimeoutAtItsLimit) {
  fake().stallNext();
  auto task = client().from("announcements").select();
  ASSERT_TRUE(fake().waitForRequests(1));

  backend.timers.advance(kLimitMs - 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(task.isReady());

  backend.timers.advance(1);
  EXPECT_THROW(runSync(std::move(task)), TimeoutError);
}

TEST_F(BackendClientTest, ALateAnswerWithinTheLimitIsTaken) {
  fake().seed("announcements", {{"id", 1}});
  fake().delayNext(kLimitMs - 1);
  auto task = client().from("announcements").select("id");
  ASSERT_TRUE(fake().waitForRequests(1));
  backend.timers.advance(kLimitMs - 1);
  EXPECT_EQ(runSync(std::move(task)), FakeJson::parse(R"([{"id":1}])"));
  backend.timers.advance(10);  // the spent limit fires nothing
}

TEST_F(BackendClientTest, ARequestStillRunningWhenTheClientGoesFails) {
  fake().stallNext();
  auto task = client().from("announcements").select();
  ASSERT_TRUE(fake().waitForRequests(1));
  backend.client.reset();
  EXPECT_THROW(runSync(std::move(task)), NetworkError);
}

TEST_F(BackendClientTest, LogLinesNeverHoldTheTokenTheKeyOrABody) {
  LogCapture log;
  const BackendSession session = backend.signIn("u1");
  fake().failNext(400, R"({"code":"23514","message":"secret-message-text"})");
  EXPECT_THROW(runSync(client().from("support_requests").insert({{"message", "secret-body"}})),
               RestError);
  fake().expire(session.accessToken);
  EXPECT_THROW(runSync(client().from("projects").select()), RestError);
  fake().stop();
  EXPECT_THROW(runSync(client().rpc("delete_own_account")), NetworkError);

  ASSERT_EQ(log.lines().size(), 3);
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(session.accessToken)) << line.toStdString();
    EXPECT_FALSE(line.contains(testing::FakeBackend::kPublishableKey)) << line.toStdString();
    EXPECT_FALSE(line.contains("secret")) << line.toStdString();
  }
  EXPECT_TRUE(log.lines()[0].startsWith("[backend.rest] POST /support_requests failed: status 400"))
      << log.lines()[0].toStdString();
}

// ---- Configuration

TEST(BackendConfigTest, EnvironmentVariablesOverrideTheBuildSettings) {
  QProcessEnvironment env;
  env.insert("KORVANE_BACKEND_URL", "https://backend.example");
  env.insert("KORVANE_BACKEND_KEY", "pk");
  const BackendConfig config = BackendConfig::fromBuild(env);
  EXPECT_EQ(config.url, "https://backend.example");
  EXPECT_EQ(config.publishableKey, "pk");
  EXPECT_TRUE(config.hasAddress());

  EXPECT_FALSE(BackendConfig::fromBuild(QProcessEnvironment()).hasAddress())
      << "the test build has no backend address";
}

TEST(BackendConfigTest, WithoutAUsableAddressThereIsNoClientAndOneLogLine) {
  testing::FakeSessionSource sessions;
  testing::FakeTimerSource timers;
  for (const QString& url :
       {QString(), QString("  "), QString("not a url"), QString("ftp://host.example"),
        QString("http://backend.example"), QString("http://10.0.0.1:8000")}) {
    SCOPED_TRACE(url.toStdString());
    LogCapture log;
    BackendConfig config;
    config.url = url;
    config.publishableKey = "pk-not-to-be-logged";
    EXPECT_EQ(BackendClient::create(config, sessions, timers), nullptr);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("[backend] ")) << log.lines()[0].toStdString();
    EXPECT_FALSE(log.lines()[0].contains("pk-not-to-be-logged"));
  }
  BackendConfig config;
  config.url = "https://backend.example/";
  auto client = BackendClient::create(config, sessions, timers);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->config().url, "https://backend.example");
  // Plain http stays on this machine.
  for (const QString& local : {QString("http://127.0.0.1:54321"), QString("http://localhost"),
                               QString("http://[::1]:8000")}) {
    config.url = local;
    EXPECT_NE(BackendClient::create(config, sessions, timers), nullptr) << local.toStdString();
  }
}

}  // namespace
}  // namespace korvane
