#include "data/storage/supabase_cloud_storage.h"

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "platform/backend/backend_client.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::FakeJson;
using testing::LoopbackBackend;
using testing::runSync;

UtcTime at(const char* iso) { return *UtcTime::parse(QString::fromLatin1(iso)); }

class SupabaseCloudStorageTest : public ::testing::Test {
 protected:
  void givenSignedIn() { backend.signIn("user-1"); }

  void givenRow(const QString& id, const QString& owner, FakeJson name, FakeJson updatedAt,
                FakeJson body = FakeJson::object()) {
    backend.fake.seed("projects", {{"id", id.toStdString()},
                                   {"owner", owner.toStdString()},
                                   {"name", std::move(name)},
                                   {"body", std::move(body)},
                                   {"updated_at", std::move(updatedAt)}});
  }

  const testing::RecordedRequest& lastRequest() { return backend.fake.requests().constLast(); }
  FakeJson projectRows() { return backend.fake.rows("projects"); }

  LoopbackBackend backend;
  SupabaseCloudStorage store{*backend.client};
};

TEST_F(SupabaseCloudStorageTest, ListGivesTheUsersRowsNewestFirst) {
  givenSignedIn();
  givenRow("a", "user-1", "Ten", "2024-05-01T10:00:00.000000+00:00");
  givenRow("b", "user-1", "Twelve", "2024-05-01T12:00:00.000000+00:00");
  givenRow("c", "user-1", nullptr, "2024-05-01T11:00:00.000000+00:00");
  givenRow("d", "user-2", "Not mine", "2024-05-01T13:00:00.000000+00:00");

  const auto metas = runSync(store.list());

  const std::vector<CloudProjectMeta> expected = {
      {"b", "Twelve", at("2024-05-01T12:00:00Z")},
      {"c", "", at("2024-05-01T11:00:00Z")},
      {"a", "Ten", at("2024-05-01T10:00:00Z")},
  };
  EXPECT_EQ(metas, expected);
  EXPECT_EQ(lastRequest().param("select"), "id,name,updated_at");
  EXPECT_EQ(lastRequest().param("owner"), "eq.user-1");
  EXPECT_EQ(lastRequest().param("order"), "updated_at.desc.nullslast");
}

// The condition travels with the request, as filters or as an insert that leaves an existing
// row alone; a refused write changes nothing and gives none.
TEST_F(SupabaseCloudStorageTest, AConditionalWriteHappensOnlyWhileTheRowIsAsSeen) {
  givenSignedIn();
  const char* kSeen = "2024-05-01T10:00:00.000007+00:00";
  struct Case {
    const char* name;
    bool rowExists;
    std::optional<UtcTime> seen;
    bool written;
  };
  const Case cases[] = {
      {"the row still has the time seen", true, at("2024-05-01T10:00:00.000007Z"), true},
      {"the row changed since", true, at("2024-05-01T10:00:00.000006Z"), false},
      {"the row went since", false, at("2024-05-01T10:00:00.000007Z"), false},
      {"no row was seen and none exists", false, std::nullopt, true},
      {"no row was seen but one exists", true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.fake.clearRows("projects");
    if (c.rowExists) givenRow("p", "user-1", "Old", kSeen, {{"name", "Old"}});
    const FakeJson before = projectRows();

    const auto written = runSync(store.writeIfUnchanged("p", R"({"name":"New"})", c.seen));

    EXPECT_EQ(written.has_value(), c.written);
    if (c.written) {
      ASSERT_EQ(projectRows().size(), 1u);
      EXPECT_EQ(projectRows()[0]["body"], FakeJson({{"name", "New"}}));
      EXPECT_EQ(written, UtcTime::parse(QString::fromStdString(
                             projectRows()[0]["updated_at"].get<std::string>())));
    } else {
      EXPECT_EQ(projectRows(), before);
    }
    if (c.seen) {
      EXPECT_EQ(lastRequest().method, "PATCH");
      EXPECT_EQ(lastRequest().param("updated_at"), "eq." + c.seen->toIsoString());
      EXPECT_EQ(lastRequest().param("owner"), "eq.user-1");
    } else {
      EXPECT_EQ(lastRequest().method, "POST");
      EXPECT_TRUE(lastRequest().header("prefer").contains("resolution=ignore-duplicates"));
    }
  }
}

TEST_F(SupabaseCloudStorageTest, TimesKeepTheirMicrosecondsAndBecomeUtc) {
  givenSignedIn();
  givenRow("a", "user-1", "A", "2024-05-01T12:00:00.123456+02:00");
  const auto metas = runSync(store.list());
  ASSERT_EQ(metas.size(), 1u);
  EXPECT_EQ(metas[0].updatedAt.toIsoString(), "2024-05-01T10:00:00.123456Z");
  EXPECT_EQ(runSync(store.getUpdatedAt("a")), metas[0].updatedAt);
}

TEST_F(SupabaseCloudStorageTest, ARowBreakingTheColumnRulesFailsTheWholeList) {
  givenSignedIn();
  const FakeJson badRows[][3] = {
      {"a", "A", 1714557600},            // a number for "updated_at"
      {"a", "A", nullptr},               // no time at all
      {"a", "A", "yesterday"},           // not ISO-8601
      {"a", 7, "2024-05-01T10:00:00Z"},  // a number for "name"
      {5, "A", "2024-05-01T10:00:00Z"},  // a number for "id"
  };
  for (const auto& bad : badRows) {
    SCOPED_TRACE(bad[0].dump() + " " + bad[1].dump() + " " + bad[2].dump());
    backend.fake.clearRows("projects");
    givenRow("good", "user-1", "G", "2024-05-01T09:00:00Z");
    backend.fake.seed("projects", {{"id", bad[0]},
                                   {"owner", "user-1"},
                                   {"name", bad[1]},
                                   {"body", nullptr},
                                   {"updated_at", bad[2]}});
    EXPECT_THROW(runSync(store.list()), FormatError);
  }
}

TEST_F(SupabaseCloudStorageTest, LoadGivesTheBodyAsJsonTextOrNone) {
  givenSignedIn();
  givenRow("object", "user-1", "O", "2024-05-01T10:00:00Z",
           FakeJson::parse(R"({"name":"O","comps":{"1":{"x":1.5}},"wires":[]})"));
  givenRow("text", "user-1", "T", "2024-05-01T10:00:00Z", R"({ "name" : "T" })");
  givenRow("null", "user-1", "N", "2024-05-01T10:00:00Z", nullptr);
  givenRow("theirs", "user-2", "X", "2024-05-01T10:00:00Z", FakeJson::object());

  EXPECT_EQ(runSync(store.load("object")),
            QString(R"({"name":"O","comps":{"1":{"x":1.5}},"wires":[]})"));
  EXPECT_EQ(lastRequest().param("id"), "eq.object");
  EXPECT_EQ(lastRequest().param("owner"), "eq.user-1");
  EXPECT_EQ(lastRequest().param("select"), "body");
  EXPECT_EQ(lastRequest().header("accept"), "application/json");

  EXPECT_EQ(runSync(store.load("text")), QString(R"({ "name" : "T" })"));
  EXPECT_EQ(runSync(store.load("null")), std::nullopt);
  EXPECT_EQ(runSync(store.load("missing")), std::nullopt);
  EXPECT_EQ(runSync(store.load("theirs")), std::nullopt);
  EXPECT_EQ(runSync(store.getUpdatedAt("missing")), std::nullopt);
  EXPECT_EQ(runSync(store.getUpdatedAt("theirs")), std::nullopt);
}

TEST_F(SupabaseCloudStorageTest, UpsertInsertsThenUpdatesTheOneRowWithALaterTime) {
  givenSignedIn();
  backend.clock.setNowUs(1'714'557'600'000'123);  // 2024-05-01T10:00:00.000123Z

  const UtcTime first = runSync(store.upsert("p1", R"({"name":"First","comps":{}})"));

  EXPECT_EQ(first.toIsoString(), "2024-05-01T10:00:00.000123Z");
  EXPECT_EQ(FakeJson::parse(lastRequest().body.toStdString()),
            FakeJson::parse(R"({"id":"p1","owner":"user-1","body":{"name":"First","comps":{}}})"));
  EXPECT_EQ(lastRequest().param("on_conflict"), "id");
  EXPECT_EQ(lastRequest().param("select"), "updated_at");
  EXPECT_EQ(lastRequest().header("accept"), "application/vnd.pgrst.object+json");

  const UtcTime second = runSync(store.upsert("p1", R"({"name":"Second"})"));

  EXPECT_GT(second, first);
  ASSERT_EQ(projectRows().size(), 1u);
  EXPECT_EQ(projectRows()[0]["name"], "Second");
  EXPECT_EQ(runSync(store.getUpdatedAt("p1")), second);
  EXPECT_EQ(runSync(store.load("p1")), QString(R"({"name":"Second"})"));
}

TEST_F(SupabaseCloudStorageTest, UpsertOfTextThatIsNotJsonSendsNothing) {
  givenSignedIn();
  EXPECT_THROW(runSync(store.upsert("p1", "{not json")), FormatError);
  EXPECT_TRUE(backend.fake.requests().isEmpty());
}

TEST_F(SupabaseCloudStorageTest, WithoutASessionEveryOperationFailsBeforeAnyRequest) {
  const auto expectMissingUser = [&](auto makeTask) {
    try {
      runSync(makeTask());
      ADD_FAILURE() << "an operation ran without a user";
    } catch (const BackendError&) {
      ADD_FAILURE() << "the missing user must not look like a backend failure";
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), "No signed-in user for the cloud project store");
    }
  };
  expectMissingUser([&] { return store.list(); });
  expectMissingUser([&] { return store.load("p1"); });
  expectMissingUser([&] { return store.upsert("p1", "{}"); });
  expectMissingUser([&] { return store.getUpdatedAt("p1"); });
  expectMissingUser([&] { return store.remove("p1"); });
  EXPECT_TRUE(backend.fake.requests().isEmpty());
}

TEST_F(SupabaseCloudStorageTest, RemoveDeletesTheUsersRowAndAMissingIdIsNoError) {
  givenSignedIn();
  givenRow("p1", "user-1", "Mine", "2024-05-01T10:00:00Z");
  givenRow("p1-theirs", "user-2", "Theirs", "2024-05-01T10:00:00Z");

  runSync(store.remove("missing"));
  runSync(store.remove("p1-theirs"));
  runSync(store.remove("p1"));

  ASSERT_EQ(projectRows().size(), 1u);
  EXPECT_EQ(projectRows()[0]["id"], "p1-theirs");
  EXPECT_EQ(lastRequest().method, "DELETE");
  EXPECT_EQ(lastRequest().param("owner"), "eq.user-1");
}

// The backend's own rules keep other owners' rows out of reach, whatever filter a request has.
TEST_F(SupabaseCloudStorageTest, AnotherOwnersRowsStayInvisibleAndUntouchedWithoutTheOwnerFilter) {
  givenSignedIn();
  givenRow("theirs", "user-2", "Theirs", "2024-05-01T10:00:00Z", FakeJson({{"name", "Theirs"}}));
  const FakeJson before = projectRows();
  BackendClient& client = *backend.client;

  EXPECT_EQ(runSync(client.from("projects").select()), FakeJson::array());
  EXPECT_EQ(runSync(client.from("projects").eq("id", "theirs").update({{"body", {}}}, "id")),
            FakeJson::array());
  runSync(client.from("projects").eq("id", "theirs").remove());
  EXPECT_EQ(projectRows(), before);

  for (const FakeJson& row : {FakeJson({{"id", "new"}, {"owner", "user-2"}, {"body", {}}}),
                              FakeJson({{"id", "theirs"}, {"owner", "user-1"}, {"body", {}}})}) {
    SCOPED_TRACE(row.dump());
    try {
      runSync(client.from("projects").upsertSingle(row, "id", "updated_at"));
      ADD_FAILURE() << "a write for another owner was accepted";
    } catch (const RestError& e) {
      EXPECT_EQ(e.status(), 403);
      EXPECT_EQ(e.code(), "42501");
    }
  }
  EXPECT_EQ(projectRows(), before);
}

TEST_F(SupabaseCloudStorageTest, BackendFailuresReachTheCallerUnchanged) {
  const BackendSession session = backend.signIn("user-1");
  backend.fake.expire(session.accessToken);
  EXPECT_THROW(runSync(store.list()), RestError);
  backend.fake.stop();
  EXPECT_THROW(runSync(store.upsert("p1", "{}")), NetworkError);
}

}  // namespace
}  // namespace korvane
