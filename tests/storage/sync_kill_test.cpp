// The store's process killed at every request the backend receives and at every file operation
// of a scripted run (saves, lists, a drain, a rename and an activation); a fresh store then
// activates and drains. After each: every document and sidecar decodes, nothing the killed run
// had written is lost and no older document has replaced a newer one.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <vector>

#include "data/storage/composite_save_storage.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/supabase_cloud_storage.h"
#include "data/storage/sync_telemetry.h"
#include "support/qt/loopback_backend.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::LoopbackAuth;
using testing::runSync;
using Json = nlohmann::ordered_json;

constexpr int kProjects = 3;

// Edits per project: what the local document, the backups and the backend row hold (-1: none).
struct Edits {
  std::array<int, kProjects> local{-1, -1, -1};
  std::array<int, kProjects> backup{-1, -1, -1};  // the highest
  std::array<std::vector<int>, kProjects> backups;
  std::array<int, kProjects> cloud{-1, -1, -1};
};

class SyncKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend.clock.setNowUs(1'714'557'600'123'456);
    SyncTelemetry::resetForTests();
    userId = runSync(backend.auth->signInAnonymously()).user->id;
    cloud = std::make_shared<SupabaseCloudStorage>(*backend.rest);
  }
  void TearDown() override { SyncTelemetry::resetForTests(); }

  static QString id(int p) { return QStringLiteral("p%1").arg(p); }
  static Json doc(int p, int edit) {
    return Json{{"name", QStringLiteral("P%1").arg(p).toStdString()},
                {"projectId", id(p).toStdString()},
                {"edit", edit},
                {"comps", Json::object()},
                {"wires", Json::array()}};
  }
  static int editIn(const Json& d) {
    return d.is_object() && d.contains("edit") && d["edit"].is_number_integer()
               ? d["edit"].get<int>()
               : -1;
  }
  static void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  static Json readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(file.readAll().toStdString(), nullptr, false);
  }

  // p0 synced (its sidecar holds the row's time), p1 on this device only, p2 in the backend only.
  void givenStart(const QString& folder) {
    backend.fake.clearRows("projects");
    ASSERT_TRUE(QDir().mkpath(folder));
    const Json row = backend.fake.putProject(userId, id(0), doc(0, 1));
    write(folder + "/p0.korvan", QByteArray::fromStdString(doc(0, 1).dump()));
    const auto time = UtcTime::parse(QString::fromStdString(row["updated_at"].get<std::string>()));
    write(folder + "/p0.sync",
          QByteArray::fromStdString(
              Json{{"projectId", "p0"}, {"serverUpdatedAt", time->toIsoString().toStdString()}}
                  .dump()));
    write(folder + "/p1.korvan", QByteArray::fromStdString(doc(1, 2).dump()));
    backend.fake.putProject(userId, id(2), doc(2, 3));
  }

  // Runs the child; killAtRequest / abortAtFileOp 0: neither. The request it is killed at is
  // carried out by the backend or, when lost, never. Gives its standard output.
  QByteArray runChild(const QString& root, int killAtRequest, int abortAtFileOp,
                      bool requestLost = false) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVANE_CHILD_URL", backend.fake.url());
    env.insert("KORVANE_CHILD_KEY", testing::FakeBackend::kPublishableKey);
    env.insert("KORVANE_CHILD_TOKEN", backend.fake.mintSession(userId).accessToken);
    env.insert("KORVANE_CHILD_USER", userId);
    env.insert("KORVANE_CHILD_ROOT", root);
    env.insert("KORVANE_CHILD_ABORT_AT", QString::number(abortAtFileOp));
    child.setProcessEnvironment(env);
    const int before = backend.fake.requests().size();
    backend.fake.onRequest([&](int number) {
      if (killAtRequest <= 0 || number != before + killAtRequest) return;
      if (requestLost) backend.fake.stallNext();  // the script is empty: it takes this request
      child.kill();
    });
    child.start(KORVANE_SYNC_CHILD, {});
    EXPECT_TRUE(child.waitForStarted(10000));
    QElapsedTimer limit;
    limit.start();
    while (child.state() != QProcess::NotRunning && limit.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    backend.fake.onRequest(nullptr);
    EXPECT_EQ(child.state(), QProcess::NotRunning) << "the child did not end";
    child.waitForFinished(1000);
    lastRequests = backend.fake.requests().size() - before;
    return child.readAllStandardOutput() + child.readAllStandardError();
  }

  // Every document and sidecar decodes; gives the edits on disk and in the backend.
  Edits inspect(const QString& folder) {
    Edits edits;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({"*.korvan", "*.sync"}, QDir::Files)) {
      const Json d = readJson(dir.filePath(name));
      EXPECT_TRUE(d.is_object()) << name.toStdString() << " does not decode";
      if (name.endsWith(".sync") && d.is_object()) {
        EXPECT_TRUE(d["serverUpdatedAt"].is_string() &&
                    UtcTime::parse(QString::fromStdString(d["serverUpdatedAt"].get<std::string>())))
            << name.toStdString();
      }
    }
    for (int p = 0; p < kProjects; ++p) {
      edits.local[p] = editIn(readJson(folder + "/" + id(p) + ".korvan"));
      for (const QString& name : dir.entryList({id(p) + ".local-backup-*.json"}, QDir::Files)) {
        const int edit = editIn(readJson(dir.filePath(name)));
        edits.backup[p] = std::max(edits.backup[p], edit);
        edits.backups[p].push_back(edit);
      }
      for (const auto& row : backend.fake.rows("projects")) {
        if (row["id"] == id(p).toStdString()) edits.cloud[p] = editIn(row["body"]);
      }
    }
    return edits;
  }

  // A fresh start over what the killed run left: activation, a drain and a list.
  void recover(const QString& root) {
    auto local =
        std::make_shared<LocalSaveStorage>(userId, LocalStoreOptions{root, &backend.clock});
    auto store = std::make_shared<CompositeSaveStorage>(
        cloud, local, CompositeStoreOptions{&backend.timers, &backend.clock, nullptr, {}});
    runSync(store->activateCloud(cloud));
    backend.timers.advance(CompositeSaveStorage::kDebounceMs);
    runSync(store->drainIfOnline());
    runSync(store->list());
    EXPECT_TRUE(store->queuedEntries().empty());
    store->deactivateCloud();
  }

  void killAndRecover(const std::string& what, int killAtRequest, int abortAtFileOp,
                      bool requestLost = false) {
    SCOPED_TRACE(what);
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/projects";
    const QString folder = root + "/" + userId;
    givenStart(folder);
    runChild(root, killAtRequest, abortAtFileOp, requestLost);
    const Edits left = inspect(folder);
    // Meanwhile another device saves p0, so a save the killed run left unsynced meets a newer row.
    backend.fake.putProject(userId, id(0), doc(0, 50));
    recover(root);
    const Edits after = inspect(folder);
    for (int p = 0; p < kProjects; ++p) {
      SCOPED_TRACE("p" + std::to_string(p));
      const int kept = std::max({after.local[p], after.backup[p], after.cloud[p]});
      EXPECT_GE(kept, std::max(left.local[p], left.cloud[p])) << "an edit was lost";
      if (left.local[p] > left.cloud[p]) {
        const auto& b = after.backups[p];
        EXPECT_TRUE(after.local[p] == left.local[p] || after.cloud[p] == left.local[p] ||
                    std::find(b.begin(), b.end(), left.local[p]) != b.end())
            << "the unsynced edit " << left.local[p] << " was lost";
      }
      if (after.local[p] < left.local[p]) {
        EXPECT_GE(after.backup[p], left.local[p]) << "a newer local document was replaced";
      }
      EXPECT_GE(after.cloud[p], left.cloud[p]) << "a newer backend row was replaced";
      EXPECT_EQ(after.local[p], after.cloud[p]) << "not settled";
    }
  }

  LoopbackAuth backend;
  QString userId;
  std::shared_ptr<SupabaseCloudStorage> cloud;
  int lastRequests = 0;
};

TEST_F(SyncKillTest, KilledAtAnyRequestOrFileOperationNothingIsLostOrReplacedByOlder) {
  // A full run tells the sequence's length.
  int requests = 0;
  int fileOps = 0;
  {
    QTemporaryDir tmp;
    givenStart(tmp.path() + "/projects/" + userId);
    const QByteArray out = runChild(tmp.path() + "/projects", 0, 0);
    ASSERT_TRUE(out.contains("fileops ")) << out.toStdString();
    fileOps = out.mid(out.indexOf("fileops ") + 8).trimmed().toInt();
    requests = lastRequests;
  }
  ASSERT_GT(requests, 5);
  ASSERT_GT(fileOps, 5);

  for (int k = 1; k <= requests && !HasFailure(); ++k) {
    killAndRecover("killed at request " + std::to_string(k), k, 0);
    killAndRecover("killed at request " + std::to_string(k) + ", which was lost", k, 0, true);
  }
  for (int k = 1; k <= fileOps && !HasFailure(); ++k) {
    killAndRecover("killed at file operation " + std::to_string(k), 0, k);
  }
}

}  // namespace
}  // namespace korvane
