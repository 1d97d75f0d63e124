// The announcement service against the loopback fake backend and an in-memory preferences store.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/completion.h"
#include "platform/backend/backend_client.h"
#include "services/announcements.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::FakeJson;
using testing::FakeKeyValueStore;
using testing::LoopbackBackend;
using testing::runSync;
using Transform = AnnouncementsService::Transform;

// Exercises the announcement service through its refresh and hydrate paths, checking what ends up
// in the published list, the preferences cache and the error reports. A test seeds rows in the
// fake backend, runs a refresh to completion, then compares ids in order. The service is one
// shared instance, so the fixture resets it around each test and hands it pointers to its own
// backend clock and store. Time is virtual: delays and the 300 s window pass only when a test
// advances the timers. Small coroutine transforms stand in for the caller's hook between fetch and
// cache.
constexpr const char* kTablePath = "/rest/v1/announcements";

FakeJson row(const char* id, const char* publishedAt) {
  return {{"id", id},
          {"title", std::string("Title ") + id},
          {"body", "Body"},
          {"published_at", publishedAt},
          {"min_app_version", nullptr},
          {"max_app_version", nullptr},
          {"is_welcome", false}};
}

// Goes through the same fromJson decoding as a fetched row, so expected values can be compared
// with what the service publishes or caches.
Announcement item(const char* id, const char* publishedAt) {
  return Announcement::fromJson(row(id, publishedAt));
}

// Keeps list order, so comparing the result checks sorting as well as membership.
QStringList idsOf(const AnnouncementList& list) {
  QStringList ids;
  for (const Announcement& a : list) ids.append(a.id);
  return ids;
}

// Transforms. Each is a plain function handing back a coroutine whose parameters are values, so
// nothing it uses dangles across a suspension.
QCoro::Task<std::optional<AnnouncementList>> give(std::optional<AnnouncementList> result,
                                                  AnnouncementList seen,
                                                  std::shared_ptr<AnnouncementList> sink) {
  if (sink) *sink = std::move(seen);
  co_return result;
}

// An empty optional keeps the fetched list, while a list, even one without entries, replaces it.
// The lambda passes its captures on by value, so the coroutine does not depend on the lambda
// staying alive.
Transform giving(std::optional<AnnouncementList> result,
                 std::shared_ptr<AnnouncementList> sink = nullptr) {
  return
      [result, sink](AnnouncementList fetched) { return give(result, std::move(fetched), sink); };
}

QCoro::Task<std::optional<AnnouncementList>> failWith(AnnouncementList) {
  throw std::runtime_error("transform failed");
  // Never reached, but the co_return makes this function a coroutine: the exception is then kept
  // in the task and surfaces when it is awaited, not at the call.
  co_return std::nullopt;
}

// Parks a refresh inside its transform until the test completes the gate. The flag is set before
// the wait, so a test can tell that the fetch is over and the transform has been entered.
QCoro::Task<std::optional<AnnouncementList>> waitFor(
    std::shared_ptr<Completion<AnnouncementList>> gate, std::shared_ptr<bool> called) {
  *called = true;
  auto waiting = gate->wait();
  co_return co_await std::move(waiting);
}

QCoro::Task<void> record(std::shared_ptr<std::vector<QString>> sink, std::exception_ptr error,
                         QString) {
  try {
    // Rethrowing is the way to read the message out of an exception_ptr. Only the text is kept;
    // the stack argument is ignored.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    sink->push_back(QString::fromUtf8(e.what()));
  }
  co_return;
}

// Runs the event loop until the condition holds or 5 s of real time passed.
bool processUntil(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(5000);
  while (!condition() && !deadline.hasExpired()) {
    // The 50 ms cap returns control even under a steady flow of events, so the condition and the
    // deadline are checked again.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  // Asked once more, so a condition met during the last pass counts even if the deadline has
  // expired by then.
  return condition();
}

class AnnouncementsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend.clock.setNowMs(UtcTime::parse(u"2024-03-12T12:00:00Z")->millis());
    // Must come before configure: the instance may still carry the list and the refresh window of
    // an earlier test in this process.
    service().resetForTests();
    configure(backend.client.get());
  }
  // Runs before the fixture's members are destroyed, while the store and clock given to the
  // service still exist.
  void TearDown() override { service().resetForTests(); }

  static AnnouncementsService& service() { return AnnouncementsService::instance(); }

  void configure(BackendClient* client) {
    // The callback captures the shared vector by value rather than the fixture, so a late report
    // still has somewhere to go.
    service().configure(
        {client, &store, &backend.clock, [sink = reported](std::exception_ptr e, QString stack) {
           return record(sink, std::move(e), std::move(stack));
         }});
  }

  // Replaces the table's content instead of adding to it, so a test can call this again to change
  // what the next fetch returns.
  void givenRows(std::initializer_list<FakeJson> rows) {
    backend.fake.clearRows("announcements");
    for (const FakeJson& r : rows) backend.fake.seed("announcements", r);
  }

  // Takes its arguments in the opposite order to maybeRefresh, as force is what tests set more
  // often. An empty Transform means none is applied.
  void refresh(bool force = false, Transform transform = {}) {
    runSync(service().maybeRefresh(std::move(transform), force));
  }

  // Counts requests by path, whatever their answer, so a failed fetch counts as well.
  int fetchCount() const {
    int count = 0;
    for (const auto& request : backend.fake.requests()) count += request.path == kTablePath;
    return count;
  }

  QStringList published() const { return idsOf(service().announcements().value()); }
  QStringList cache() const { return store.readTextList("cached_announcements"); }
  void advanceSeconds(int seconds) { backend.timers.advance(seconds * 1000LL); }

  LoopbackBackend backend;
  FakeKeyValueStore store;
  std::shared_ptr<std::vector<QString>> reported = std::make_shared<std::vector<QString>>();
};

// ---- Refresh

TEST_F(AnnouncementsServiceTest, ARefreshReadsEveryColumnNewestFirstThenCachesAndPublishes) {
  // Seeded as b, c, a, so reading back a, b, c shows that the order comes from the dates and not
  // from insertion.
  givenRows({row("b", "2024-03-02T00:00:00+00:00"), row("c", "2024-03-01T00:00:00+00:00"),
             row("a", "2024-03-03T00:00:00+00:00")});
  int notified = 0;
  const Subscription listening = service().announcements().addListener([&] { ++notified; });

  refresh();

  const auto& request = backend.fake.requests().constLast();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.param("select"), "*");
  EXPECT_EQ(request.param("order"), "published_at.desc.nullslast");
  EXPECT_EQ(published(), QStringList({"a", "b", "c"}));
  EXPECT_EQ(notified, 1);
  // The cache: the compact toJson text of each, in list order.
  ASSERT_EQ(cache().size(), 3);
  // The seeded offset "+00:00" comes back as ".000Z": the time is parsed and written again in UTC
  // with milliseconds, not copied as text.
  EXPECT_EQ(
      cache()[0],
      R"({"id":"a","title":"Title a","body":"Body","published_at":"2024-03-03T00:00:00.000Z",)"
      R"("min_app_version":null,"max_app_version":null,"is_welcome":false})");
  EXPECT_EQ(cache()[2], QString::fromStdString(item("c", "2024-03-01T00:00:00Z").toJson().dump()));
}

TEST_F(AnnouncementsServiceTest, UnforcedCallsWithin300sFetchOnceAndForcedOnesAlways) {
  givenRows({row("a", "2024-03-03T00:00:00Z")});

  refresh();
  refresh();
  EXPECT_EQ(fetchCount(), 1);

  advanceSeconds(299);
  refresh();
  EXPECT_EQ(fetchCount(), 1);

  refresh(true);
  EXPECT_EQ(fetchCount(), 2);

  // The forced attempt counts too: 300 s from it, not from the first.
  advanceSeconds(299);
  // At 598 s from the first fetch but 299 s from the forced one. One second later, at exactly 300
  // s, the window is over and the call fetches.
  refresh();
  EXPECT_EQ(fetchCount(), 2);
  advanceSeconds(1);
  refresh();
  EXPECT_EQ(fetchCount(), 3);
}

TEST_F(AnnouncementsServiceTest, AnUnforcedCallWhileTheFirstStillFetchesReturnsAtOnce) {
  givenRows({row("a", "2024-03-03T00:00:00Z")});
  backend.fake.delayNext(1000);
  auto first = service().maybeRefresh({}, false);
  // Makes sure the first request has reached the backend before the second call is made; otherwise
  // the overlap would depend on timing.
  ASSERT_TRUE(backend.fake.waitForRequests(1));

  refresh();  // returns without a request, the first one still waiting for its answer

  EXPECT_EQ(fetchCount(), 1);
  EXPECT_TRUE(published().isEmpty());
  backend.timers.advance(1000);
  runSync(std::move(first));
  EXPECT_EQ(published(), QStringList({"a"}));
}

TEST_F(AnnouncementsServiceTest, AFailedFetchStillDelaysTheNextUnforcedAttempt) {
  givenRows({row("a", "2024-03-03T00:00:00Z")});
  backend.fake.failNext(500, R"({"code":"XX000","message":"boom"})");

  refresh();
  EXPECT_TRUE(published().isEmpty());
  EXPECT_FALSE(store.contains("cached_announcements"));

  // The window runs from the attempt, not from a success: nothing is fetched at 299 s, and the
  // retry goes out at 300 s.
  advanceSeconds(299);
  refresh();
  EXPECT_EQ(fetchCount(), 1);

  advanceSeconds(1);
  refresh();
  EXPECT_EQ(fetchCount(), 2);
  EXPECT_EQ(published(), QStringList({"a"}));
}

TEST_F(AnnouncementsServiceTest, EveryFailureIsSwallowedAndLeavesListAndCacheAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void()> given;
    Transform transform;
  };
  // Each broken row is served next to a good one, so the case shows that a single bad row rejects
  // the whole fetch.
  FakeJson badRow = row("bad", "2024-03-09T00:00:00Z");
  badRow["is_welcome"] = "yes";
  FakeJson undated = row("undated", "2024-03-09T00:00:00Z");
  undated["published_at"] = nullptr;
  const std::vector<Case> cases = {
      {"one row that does not decode",
       [&] {
         givenRows({row("new", "2024-03-08T00:00:00Z"), badRow});
       },
       {}},
      {"a row without time",
       [&] {
         givenRows({row("new", "2024-03-08T00:00:00Z"), undated});
       },
       {}},
      {"the backend refuses", [this] { backend.fake.failNext(503, "{}"); }, {}},
      {"the connection is cut", [this] { backend.fake.dropNext(); }, {}},
      {"the transform fails", [] {}, failWith},
      {"the cache cannot be written", [this] { store.failWrites = true; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes must work again before the baseline refresh, which has to store "old" in the cache.
    store.failWrites = false;
    givenRows({row("old", "2024-03-01T00:00:00Z")});
    refresh(true);
    const QStringList cachedBefore = cache();
    // A different row is ready, so a refresh that wrongly succeeded would show "new" instead of
    // passing unnoticed.
    givenRows({row("new", "2024-03-08T00:00:00Z")});

    c.given();
    refresh(true, c.transform);

    // Holds for the failed cache write too: a list that could not be stored is not published
    // either.
    EXPECT_EQ(published(), QStringList({"old"}));
    EXPECT_EQ(cache(), cachedBefore);
  }
}

TEST_F(AnnouncementsServiceTest, TheTransformSeesTheFetchAndItsReplacementIsWhatIsKept) {
  givenRows({row("b", "2024-03-02T00:00:00Z"), row("a", "2024-03-03T00:00:00Z")});
  auto seen = std::make_shared<AnnouncementList>();

  refresh(true, giving(std::nullopt, seen));
  EXPECT_EQ(idsOf(*seen), QStringList({"a", "b"}));
  EXPECT_EQ(published(), QStringList({"a", "b"}));
  EXPECT_EQ(cache().size(), 2);

  const AnnouncementList replacement = {item("x", "2024-01-01T00:00:00Z")};
  refresh(true, giving(replacement));
  EXPECT_EQ(published(), QStringList({"x"}));
  EXPECT_EQ(cache(), QStringList({QString::fromStdString(replacement[0].toJson().dump())}));

  // An empty list is a real replacement, unlike nullopt: it clears both the published list and the
  // cache.
  refresh(true, giving(AnnouncementList{}));
  EXPECT_TRUE(published().isEmpty());
  EXPECT_TRUE(cache().isEmpty());
}

TEST_F(AnnouncementsServiceTest, OfTwoOverlappingForcedCallsTheOneFinishingLastWins) {
  givenRows({row("a", "2024-03-03T00:00:00Z")});
  auto gate = std::make_shared<Completion<AnnouncementList>>();
  auto firstCalled = std::make_shared<bool>(false);
  auto first = service().maybeRefresh(
      [gate, firstCalled](AnnouncementList) { return waitFor(gate, firstCalled); }, true);
  // The first call must be parked in its transform before the second starts, so that the second
  // can run from fetch to publish in between.
  ASSERT_TRUE(processUntil([&] { return *firstCalled; }));

  refresh(true, giving(AnnouncementList{item("second", "2024-03-04T00:00:00Z")}));
  EXPECT_EQ(published(), QStringList({"second"}));

  // Releases the older call last; its result overwrites "second" in the list and in the cache,
  // since finishing order decides and not starting order.
  gate->complete(AnnouncementList{item("first", "2024-03-05T00:00:00Z")});
  runSync(std::move(first));
  EXPECT_EQ(published(), QStringList({"first"}));
  ASSERT_EQ(cache().size(), 1);
  EXPECT_TRUE(cache()[0].contains(R"("id":"first")"));
  EXPECT_EQ(fetchCount(), 2);
}

TEST_F(AnnouncementsServiceTest, WithoutABackendClientNothingIsFetchedOrPublished) {
  givenRows({row("a", "2024-03-03T00:00:00Z")});
  configure(nullptr);
  // A marker entry: had the transform run, it would have overwritten this list with the fetched
  // one.
  auto seen =
      std::make_shared<AnnouncementList>(AnnouncementList{item("z", "2024-01-01T00:00:00Z")});

  refresh(true, giving(std::nullopt, seen));

  EXPECT_EQ(fetchCount(), 0);
  EXPECT_EQ(idsOf(*seen), QStringList({"z"}));  // the transform was not called
  EXPECT_TRUE(published().isEmpty());
  EXPECT_EQ(store.writeCount, 0);
}

// ---- Hydrate

TEST_F(AnnouncementsServiceTest, HydratePublishesWhatARefreshCached) {
  // Fields that differ from the defaults of row(), so the round trip through the cache also covers
  // a version bound and the welcome flag.
  FakeJson welcome = row("w", "2024-03-01T00:00:00Z");
  welcome["is_welcome"] = true;
  welcome["min_app_version"] = "1.2.0";
  givenRows({row("a", "2024-03-03T00:00:00Z"), welcome});
  refresh();
  // A copy by value, needed because the reset below discards the service's state.
  const AnnouncementList fetched = service().announcements().value();

  // A new process with the same preferences.
  service().resetForTests();
  configure(backend.client.get());
  runSync(service().hydrate());

  EXPECT_EQ(service().announcements().value(), fetched);
  EXPECT_TRUE(reported->empty());
}

TEST_F(AnnouncementsServiceTest, HydrateWithoutACacheKeepsTheListEmpty) {
  // First with the key absent, then with the key present but holding an empty list; neither counts
  // as an error.
  runSync(service().hydrate());
  runSync(store.writeTextList("cached_announcements", {}));
  runSync(service().hydrate());

  EXPECT_TRUE(published().isEmpty());
  EXPECT_TRUE(reported->empty());
}

TEST_F(AnnouncementsServiceTest, ACacheEntryThatDoesNotDecodePublishesNothingAndIsReported) {
  const QString good = QString::fromStdString(item("a", "2024-03-03T00:00:00Z").toJson().dump());
  // Three ways to fail: text that is not JSON, JSON that is not an object, and an object with a
  // field of the wrong type. QString(good) is a copy because replace edits in place.
  for (const QString& bad :
       {QStringLiteral("{not json"), QStringLiteral("[]"),
        QString(good).replace(R"("is_welcome":false)", R"("is_welcome":"no")")}) {
    SCOPED_TRACE(bad.toStdString());
    reported->clear();
    // The good entry comes first, so an empty published list shows that one bad entry discards the
    // whole cache, with a single report.
    runSync(store.writeTextList("cached_announcements", {good, bad}));

    runSync(service().hydrate());

    EXPECT_TRUE(published().isEmpty());
    EXPECT_EQ(reported->size(), 1u);
  }
}

}  // namespace
}  // namespace korvane
