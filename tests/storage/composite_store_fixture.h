// The cloud-mirrored store over a local store in a fresh temporary folder and the loopback fake
// backend, signed in as a guest through the real auth client; every timer and "now" runs on the
// fake's virtual time. Helpers read as the situation: givenOffline(), givenQueued(), ...
#pragma once

#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <vector>

#include "data/storage/composite_save_storage.h"
#include "data/storage/supabase_cloud_storage.h"
#include "data/storage/sync_telemetry.h"
#include "local_store_fixture.h"
#include "support/other_device.h"
#include "support/qt/fake_connectivity_monitor.h"
#include "support/qt/loopback_backend.h"
#include "support/save_text.h"

namespace korvane::testing {

class CompositeStoreTest : public LocalStoreTest {
 protected:
  // 2024-05-01T10:00:00.123456Z: the fake stamps rows with microseconds.
  static constexpr std::int64_t kStartUs = 1'714'557'600'123'456;

  void SetUp() override {
    LocalStoreTest::SetUp();
    backend.clock.setNowUs(kStartUs);
    SyncTelemetry::resetForTests();
    SyncTelemetry::instance().useClock(&backend.clock);
    userId = runSync(backend.auth->signInAnonymously()).user->id;
    local = std::make_shared<LocalSaveStorage>(userId, LocalStoreOptions{root(), &backend.clock});
    QCoreApplication::processEvents();             // the local store's start-up clean-up
    QThreadPool::globalInstance()->waitForDone();  // it runs on the pool
    cloud = std::make_shared<SupabaseCloudStorage>(*backend.rest);
    store = makeStore(cloud);
  }

  void TearDown() override {
    if (store) store->dispose();
    EXPECT_TRUE(QDir(folder()).entryList({"*.tmp"}, QDir::Files).isEmpty())
        << "a temporary file was left";
    SyncTelemetry::resetForTests();
    LocalStoreTest::TearDown();
  }

  std::shared_ptr<CompositeSaveStorage> makeStore(std::shared_ptr<CloudSaveStorage> withCloud) {
    auto made = std::make_shared<CompositeSaveStorage>(
        std::move(withCloud), local,
        CompositeStoreOptions{&backend.timers, &backend.clock, &connectivity,
                              [this](std::function<void(const AuthState&)> listener) {
                                return backend.auth->onAuthStateChange(std::move(listener));
                              }});
    statusSub = made->syncStatusNotifier().addListener(
        [this, raw = made.get()] { published.push_back(raw->syncStatusNotifier().value()); });
    return made;
  }

  QString folder() const { return partition(userId); }
  QString fileOf(const QString& id) const { return id + ".korvan"; }
  // The document of id here, decoded (discarded when there is none).
  Json fileJson(const QString& id) const {
    return Json::parse(readFile(fileOf(id), folder()).toStdString(), nullptr, false);
  }
  // The ids of the documents here.
  QStringList documentIds() const {
    QStringList ids;
    for (const QString& name : files(folder())) {
      if (name.endsWith(".korvan")) ids << name.chopped(7);
    }
    return ids;
  }

  void save(const QString& name, const QString& id,
            const QString& savedAt = "2024-05-01T09:00:00Z") {
    runSync(saveText(*store, doc(name, id, savedAt)));
  }
  // A document that no earlier save of the project wrote: its "savedAt" tells them apart.
  static QString version(const QString& name, const QString& id, int n) {
    return doc(name, id, QString("2024-05-01T09:00:%1Z").arg(n, 2, 10, QChar('0')));
  }

  void givenOffline() { backend.fake.setOffline(true); }
  void givenOnline() { backend.fake.setOffline(false); }
  // A project whose upload failed for the network: queued and syncing.
  void givenQueued(const QString& name, const QString& id, int n = 1) {
    givenOffline();
    runSync(saveText(*store, version(name, id, n)));
    givenOnline();
  }
  // The user's row written by another device of the same account.
  UtcTime otherDeviceUploads(const QString& id, const QString& text) {
    return testing::otherDeviceUploads(backend, userId, id, text);
  }
  void givenTerminalFailureNext(const char* message = "disk full") {
    backend.fake.failNext(500, QByteArray(R"({"code":"XX000","message":")") + message + "\"}");
  }
  void givenAuthFailureNext() {
    backend.fake.failNext(401, R"({"code":"PGRST301","message":"JWT expired"})");
  }

  int requestCount() const { return backend.fake.requests().size(); }
  // Starts the operation with its first request answered ms later on the timers, and gives it
  // back once that request has reached the fake.
  template <typename Start>
  auto startHeld(int ms, Start start) {
    backend.fake.delayNext(ms);
    const int before = requestCount();
    auto task = start();
    EXPECT_TRUE(backend.fake.waitForRequests(before + 1));
    return task;
  }
  void waitForRequests(int count) { ASSERT_TRUE(backend.fake.waitForRequests(count)); }
  // From now on uploadsOf() counts.
  void markRequests() { mark = requestCount(); }
  // The upload requests the fake received for the project since the mark (answered or not), as
  // the bodies they carried: inserts and upserts name the id in the row, conditional updates in
  // a filter.
  std::vector<Json> uploadsOf(const QString& id) const {
    std::vector<Json> bodies;
    const auto& requests = backend.fake.requests();
    for (int i = mark; i < requests.size(); ++i) {
      const auto& request = requests[i];
      if (!request.path.endsWith("/projects")) continue;
      const Json row = Json::parse(request.body.toStdString(), nullptr, false);
      if (!row.is_object()) continue;
      const bool named = request.method == "POST"
                             ? row.value("id", "") == id.toStdString()
                             : request.method == "PATCH" && request.param("id") == "eq." + id;
      if (named) bodies.push_back(row["body"]);
    }
    return bodies;
  }
  std::optional<Json> cloudRow(const QString& id) const {
    for (const auto& row : backend.fake.rows("projects")) {
      if (row["id"] == id.toStdString()) return row;
    }
    return std::nullopt;
  }
  static UtcTime timeOf(const Json& row) {
    return *UtcTime::parse(QString::fromStdString(row["updated_at"].get<std::string>()));
  }

  // The ids the backend's deletes carried since the mark.
  QStringList deletedIds() const {
    QStringList ids;
    const auto& requests = backend.fake.requests();
    for (int i = mark; i < requests.size(); ++i) {
      if (requests[i].method == "DELETE") ids << requests[i].param("id").mid(3);
    }
    return ids;
  }
  // How many project bodies the backend sent since the mark.
  int bodyDownloads() const {
    int n = 0;
    const auto& requests = backend.fake.requests();
    for (int i = mark; i < requests.size(); ++i) {
      if (requests[i].method == "GET" && requests[i].path.endsWith("/projects") &&
          requests[i].param("select").contains("body")) {
        ++n;
      }
    }
    return n;
  }

  // Waits for the drain and the deletes sent without being awaited.
  void settle() {
    runSync(store->drainIfOnline());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // The ids of the backend's project rows, sorted.
  QStringList cloudIds() const {
    QStringList ids;
    for (const auto& row : backend.fake.rows("projects")) {
      ids << QString::fromStdString(row["id"].get<std::string>());
    }
    ids.sort();
    return ids;
  }

  QStringList queuedIds() const {
    QStringList ids;
    for (const auto& entry : store->queuedEntries()) ids.append(entry.projectId);
    return ids;
  }
  SyncStatus statusOf(const QString& id) const {
    return store->syncStatusNotifier().value().value(id, SyncStatus::local);
  }
  static QStringList events() {
    QStringList names;
    for (const auto& record : SyncTelemetry::instance().records()) names.append(record.event);
    return names;
  }
  static int count(const QString& event) { return events().count(event); }

  LoopbackAuth backend;
  FakeConnectivityMonitor connectivity;
  QString userId;
  std::shared_ptr<LocalSaveStorage> local;
  std::shared_ptr<SupabaseCloudStorage> cloud;
  std::shared_ptr<CompositeSaveStorage> store;
  std::vector<SyncStatusMap> published;
  int mark = 0;
  Subscription statusSub;
};

}  // namespace korvane::testing
