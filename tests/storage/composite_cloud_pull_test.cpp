// Activation of the cloud-mirrored store, the pull of backend rows and deactivation, against the
// loopback fake backend.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <semaphore>

#include "composite_store_fixture.h"
#include "core/log.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/sync_sidecar.h"
#include "engine/errors.h"
#include "support/case_ignoring_files.h"
#include "support/save_text.h"

namespace korvane {
namespace {

using testing::CompositeStoreTest;
using testing::Json;
using testing::runSync;

using Status = SyncStatus;

class CloudActivationTest : public CompositeStoreTest {
 protected:
  // A project written on this device before the store started.
  void givenLocal(const QString& name, const QString& id, int n = 1) {
    writeDoc(fileOf(id), version(name, id, n), folder());
  }
  void givenSidecar(const QString& id, UtcTime time) {
    writeFile(id + ".sync",
              QByteArray(R"({"projectId":")") + id.toUtf8() + R"(","serverUpdatedAt":")" +
                  time.toIsoString().toUtf8() + "\"}",
              folder());
  }
  UtcTime givenCloud(const QString& name, const QString& id, int n) {
    return otherDeviceUploads(id, version(name, id, n));
  }
  void activate() { runSync(store->activateCloud(cloud)); }
  QString localText(const QString& id) const { return readFile(fileOf(id), folder()); }
  QString cloudBody(const QString& id) const {
    const auto row = cloudRow(id);
    return row ? QString::fromStdString((*row)["body"].dump()) : QString();
  }
  QStringList backupsOf(const QString& id) const {
    return QDir(folder()).entryList({id + ".local-backup-*.json"}, QDir::Files);
  }
  std::optional<UtcTime> sidecarTime(const QString& id) const {
    const Json sidecar =
        Json::parse(readFile(id + ".sync", folder()).toStdString(), nullptr, false);
    if (!sidecar.is_object()) return std::nullopt;
    return UtcTime::parse(QString::fromStdString(sidecar["serverUpdatedAt"].get<std::string>()));
  }
};

// ---- activation -----------------------------------------------------------------------------

TEST_F(CloudActivationTest, ALocalProjectTheBackendHoldsIsSettledWithoutLosingALocalSave) {
  // given: a local document and a backend row of the same id in each of the three situations
  const UtcTime earlier = givenCloud("Old", "stale", 1);
  const UtcTime equalTime = givenCloud("Same", "same", 1);
  const UtcTime unsyncedTime = givenCloud("Unsynced", "unsynced", 1);
  const UtcTime elsewhereTime = givenCloud("Elsewhere", "elsewhere", 2);
  const UtcTime neverTime = givenCloud("Never", "never", 2);
  // equal as JSON with the members in another order
  Json flipped = Json::parse(version("Same", "same", 1).toStdString());
  flipped.erase("name");
  flipped["name"] = "Same";
  writeDoc(fileOf("same"), QString::fromStdString(flipped.dump()), folder());
  // a save that never reached the backend, which has not changed since this device synced
  givenLocal("Unsynced", "unsynced", 5);
  givenSidecar("unsynced", unsyncedTime);
  // another device wrote since this device synced
  givenLocal("Elsewhere", "elsewhere", 1);
  givenSidecar("elsewhere", earlier);
  // never synced on this device
  givenLocal("Never", "never", 1);
  const QString sameBefore = localText("same");

  // when
  activate();

  // then
  EXPECT_EQ(localText("same"), sameBefore) << "an equal document keeps its file";
  EXPECT_EQ(sidecarTime("same"), equalTime);
  EXPECT_TRUE(backupsOf("same").isEmpty());
  EXPECT_EQ(statusOf("same"), Status::cloud);

  EXPECT_EQ(cloudBody("unsynced"), version("Unsynced", "unsynced", 5)) << "the local save uploaded";
  EXPECT_EQ(localText("unsynced"), version("Unsynced", "unsynced", 5));
  EXPECT_TRUE(backupsOf("unsynced").isEmpty());
  EXPECT_EQ(statusOf("unsynced"), Status::cloud);

  for (const auto& [id, time] :
       {std::pair{QString("elsewhere"), elsewhereTime}, std::pair{QString("never"), neverTime}}) {
    SCOPED_TRACE(id.toStdString());
    const QString name = id == "never" ? "Never" : "Elsewhere";
    EXPECT_EQ(localText(id), version(name, id, 2)) << "the backend's document taken";
    EXPECT_EQ(sidecarTime(id), time);
    EXPECT_EQ(statusOf(id), Status::cloud);
    ASSERT_EQ(backupsOf(id).size(), 1) << "the local text kept on offer";
    EXPECT_EQ(readFile(backupsOf(id)[0], folder()), version(name, id, 1).toUtf8());
    const auto offered = runSync(local->findNewestBackup(id));
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->text, version(name, id, 1));
  }
  EXPECT_TRUE(queuedIds().isEmpty());
  EXPECT_EQ(count("activate_cloud"), 1);
}

TEST_F(CloudActivationTest, NoLocalTextIsReplacedWhileItsBackupCannotBeWritten) {
  // given: a local edit, another device's newer row, and the backup's file name taken by a folder
  const UtcTime earlier = givenCloud("Elsewhere", "elsewhere", 1);
  givenCloud("Elsewhere", "elsewhere", 2);
  givenLocal("Elsewhere", "elsewhere", 3);
  givenSidecar("elsewhere", earlier);
  const QString blocked =
      folder() + QString("/elsewhere.local-backup-%1.json").arg(backend.clock.nowMs());
  ASSERT_TRUE(QDir().mkpath(blocked));
  LogCapture log;

  // when: activation, its pull and its drain all meet the project
  activate();

  // then the local text stays, waiting, and the log says why
  EXPECT_EQ(localText("elsewhere"), version("Elsewhere", "elsewhere", 3));
  EXPECT_TRUE(backupsOf("elsewhere").isEmpty());
  EXPECT_EQ(queuedIds(), QStringList{"elsewhere"});
  EXPECT_TRUE(log.contains("No backup of elsewhere could be written"))
      << log.lines().join('\n').toStdString();

  // and once a backup can be written, the backend's document comes with the local text kept
  ASSERT_TRUE(QDir(blocked).removeRecursively());
  backend.timers.advance(CompositeSaveStorage::kDebounceMs);  // past the activation's pass
  runSync(store->drainIfOnline());
  EXPECT_EQ(localText("elsewhere"), version("Elsewhere", "elsewhere", 2));
  ASSERT_EQ(backupsOf("elsewhere").size(), 1);
  EXPECT_EQ(readFile(backupsOf("elsewhere")[0], folder()),
            version("Elsewhere", "elsewhere", 3).toUtf8());
  EXPECT_EQ(statusOf("elsewhere"), Status::cloud);
}

TEST_F(CloudActivationTest, ANameTheBackendHoldsUnderAnotherIdIsRenamedAndUploadedAsItsOwnRow) {
  givenCloud("Panel", "p9", 1);
  givenCloud("Panel (2)", "p8", 1);
  givenLocal("Panel", "p1");

  activate();

  EXPECT_EQ(nameFromJson(localText("p1")), QString("Panel (3)"));
  ASSERT_TRUE(cloudRow("p1"));
  EXPECT_EQ((*cloudRow("p1"))["name"], "Panel (3)");
  EXPECT_EQ((*cloudRow("p9"))["body"]["name"], "Panel") << "the other project untouched";
  EXPECT_EQ(statusOf("p1"), Status::cloud);
}

TEST_F(CloudActivationTest, ALocalProjectTheBackendLacksIsUploadedOrDeletedByItsSidecar) {
  // given: one never synced, one synced before and deleted on another device since
  givenLocal("Fresh", "fresh");
  givenLocal("Gone", "gone");
  givenSidecar("gone", UtcTime::fromMicros(kStartUs - 60'000'000));

  activate();

  EXPECT_TRUE(cloudRow("fresh"));
  EXPECT_EQ(statusOf("fresh"), Status::cloud);
  EXPECT_TRUE(exists(fileOf("fresh"), folder()));
  EXPECT_FALSE(exists(fileOf("gone"), folder())) << "the drain deleted the orphan";
  EXPECT_FALSE(exists("gone.sync", folder()));
  // into the trash, with the queued body kept as a backup beside the document
  const QDir trash(local->trashDir());
  const QStringList entries = trash.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(entries.size(), 1);
  const QString entry = trash.filePath(entries[0]);
  const QStringList trashed = files(entry);
  ASSERT_EQ(trashed.size(), 2);
  EXPECT_EQ(trashed[0], fileOf("gone"));
  EXPECT_TRUE(trashed[1].startsWith("gone.local-backup-")) << trashed[1].toStdString();
  EXPECT_EQ(readFile(fileOf("gone"), entry), version("Gone", "gone", 1).toUtf8());
  EXPECT_FALSE(cloudRow("gone"));
  EXPECT_FALSE(store->syncStatusNotifier().value().contains("gone"));
  EXPECT_EQ(count("drain_delete_orphan"), 1);
  EXPECT_EQ(count("unexpected_queued_entry_during_pull"), 0);
}

TEST_F(CloudActivationTest, ADocumentWithoutIdGetsItsOwnFileAndIsUploadedUnderThatId) {
  const QByteArray legacy = R"({"name":"Legacy","comps":{},"wires":[]})";
  writeFile("legacy.korvan", legacy, folder());

  activate();

  const auto rows = backend.fake.rows("projects");
  ASSERT_EQ(rows.size(), 1u);
  const QString id = QString::fromStdString(rows[0]["id"]);
  EXPECT_EQ(rows[0]["body"]["projectId"], rows[0]["id"]);
  EXPECT_EQ(rows[0]["body"]["name"], "Legacy");
  EXPECT_EQ(id.size(), 36);
  // the file the rows act on holds that id, its members otherwise as they were
  EXPECT_FALSE(exists("legacy.korvan", folder()));
  EXPECT_EQ(readFile(fileOf(id), folder()),
            R"({"name":"Legacy","comps":{},"wires":[],"projectId":")" + id.toUtf8() + R"("})");
}

TEST_F(CloudActivationTest, AFailingBackendListQueuesEveryLocalProjectAndStartsNoDrain) {
  givenLocal("A", "a");
  givenLocal("B", "b");
  givenSidecar("b", UtcTime::fromMicros(kStartUs));
  givenOffline();
  markRequests();

  activate();
  backend.timers.advance(60'000);

  EXPECT_TRUE(uploadsOf("a").empty() && uploadsOf("b").empty()) << "nothing uploaded";
  EXPECT_EQ(queuedIds().size(), 2);
  EXPECT_EQ(statusOf("a"), Status::syncing);
  EXPECT_EQ(statusOf("b"), Status::syncing);
  EXPECT_EQ(count("drain_start"), 0);
  EXPECT_TRUE(exists(fileOf("b"), folder()));

  // The next trigger uploads them.
  givenOnline();
  runSync(store->drainIfOnline());
  EXPECT_EQ(statusOf("a"), Status::cloud);
}

TEST_F(CloudActivationTest, CallsInAnyOrderNeverDoubleTheWorkAndDeactivationStopsActivation) {
  givenCloud("Panel", "p9", 1);
  givenLocal("Panel", "p1");

  // Two activations at once rename once.
  auto first = store->activateCloud(cloud);
  auto second = store->activateCloud(cloud);
  runSync(std::move(first));
  runSync(std::move(second));
  EXPECT_EQ(nameFromJson(localText("p1")), QString("Panel (2)"));

  // Deactivation while an activation waits for the backend: it goes no further.
  givenLocal("Later", "later");
  auto third = startHeld(1000, [&] { return store->activateCloud(cloud); });
  store->deactivateCloud();
  store->deactivateCloud();
  backend.timers.advance(1000);
  runSync(std::move(third));
  EXPECT_FALSE(cloudRow("later"));
  EXPECT_FALSE(store->hasCloud());
  EXPECT_TRUE(queuedIds().isEmpty());
}

// ---- the pull --------------------------------------------------------------------------------

TEST_F(CloudActivationTest, ThePullTakesNewerAndBackendOnlyRowsAndDropsProjectsDeletedElsewhere) {
  const UtcTime old = givenCloud("Newer", "newer", 1);
  const UtcTime equalTime = givenCloud("Equal", "equal", 1);
  const UtcTime newerTime = givenCloud("Newer", "newer", 2);
  const UtcTime onlyTime = givenCloud("Only", "only", 1);
  givenLocal("Newer", "newer", 1);
  givenSidecar("newer", old);
  givenLocal("Equal", "equal", 7);  // would be replaced if the pull took it
  givenSidecar("equal", equalTime);
  givenLocal("Gone", "gone");
  givenSidecar("gone", old);
  givenLocal("Never", "never");  // never synced, the backend lacks it
  markRequests();

  const auto rows = runSync(store->list());

  EXPECT_EQ(localText("newer"), version("Newer", "newer", 2));
  EXPECT_EQ(sidecarTime("newer"), newerTime);
  EXPECT_EQ(localText("equal"), version("Equal", "equal", 7)) << "an equal time is skipped";
  EXPECT_EQ(localText("only"), version("Only", "only", 1));
  EXPECT_EQ(sidecarTime("only"), onlyTime);
  EXPECT_FALSE(exists(fileOf("gone"), folder()));
  EXPECT_FALSE(exists("gone.sync", folder()));
  EXPECT_TRUE(exists(fileOf("never"), folder()));
  EXPECT_EQ(statusOf("only"), Status::cloud);
  QStringList names;
  for (const auto& row : rows) names.append(row.name);
  EXPECT_EQ(names, (QStringList{"Only", "Newer", "Equal", "Never"}));
  for (const auto& request : backend.fake.requests().mid(mark)) {
    EXPECT_FALSE(request.path.endsWith("/projects") && request.param("id") == "eq.equal" &&
                 request.param("select").contains("body"))
        << "the equal row was downloaded";
  }
}

// A newer row from another device replaces a local text that is just what this device last
// synced with no backup, so opening the project offers no "earlier version" that holds nothing
// of this device's. A local edit since, or an older version's sidecar without the digest, is
// kept on offer as before.
TEST_F(CloudActivationTest, ATextUnchangedSinceItsLastSyncTakesANewerRowWithNoBackup) {
  enum class Sidecar { digestOfLocal, digestOfAnother, noDigest };
  struct Case {
    const char* label;
    bool byActivation;  // else by the pull of a listing
    Sidecar sidecar;
    bool backedUp;
  };
  const Case cases[] = {
      {"activation, unchanged here", true, Sidecar::digestOfLocal, false},
      {"activation, edited here", true, Sidecar::digestOfAnother, true},
      {"activation, older sidecar", true, Sidecar::noDigest, true},
      {"pull, unchanged here", false, Sidecar::digestOfLocal, false},
      {"pull, edited here", false, Sidecar::digestOfAnother, true},
      {"pull, older sidecar", false, Sidecar::noDigest, true},
  };
  // Each project as this device last synced it, then another device's edit: the activation's
  // cases before it starts, the pull's after, so that a listing's pull meets them.
  const auto given = [&](const Case& c, const QString& id) {
    const UtcTime synced = givenCloud("Panel", id, 1);
    const QString lastSynced = version("Panel", id, 1);
    givenCloud("Panel", id, 2);
    givenLocal("Panel", id, c.sidecar == Sidecar::digestOfAnother ? 3 : 1);
    if (c.sidecar == Sidecar::noDigest) {
      givenSidecar(id, synced);
    } else {
      writeFile(id + ".sync", encodeSidecar(id, synced, documentDigest(lastSynced)), folder());
    }
  };
  const auto idOf = [&](const Case& c) { return QString("p%1").arg(&c - cases + 1); };
  for (const Case& c : cases) {
    if (c.byActivation) given(c, idOf(c));
  }
  activate();
  for (const Case& c : cases) {
    if (!c.byActivation) given(c, idOf(c));
  }
  runSync(store->list());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const QString id = idOf(c);
    EXPECT_EQ(localText(id), version("Panel", id, 2)) << "the newer row is taken";
    EXPECT_EQ(statusOf(id), Status::cloud);
    EXPECT_EQ(backupsOf(id).size(), c.backedUp ? 1 : 0);
    EXPECT_EQ(runSync(local->findNewestBackup(id)).has_value(), c.backedUp);
    if (!c.backedUp) {
      // never offered, yet not gone: the replaced text waits in the trash
      QStringList found;
      for (const QString& entry :
           QDir(local->trashDir()).entryList({"*-" + id + ".kept"}, QDir::Dirs)) {
        for (const QString& file : QDir(local->trashDir() + "/" + entry).entryList(QDir::Files)) {
          found << QString::fromUtf8(readFile(file, local->trashDir() + "/" + entry));
        }
      }
      EXPECT_EQ(found, QStringList{version("Panel", id, 1)});
    }
  }
}

// A row whose id no file here could carry is never downloaded: its body would only fail to save
// again on every pull.
TEST_F(CloudActivationTest, ThePullSkipsARowWhoseIdNoFileCanCarryWithoutDownloadingIt) {
  const QString tooLong(100, QChar(0x6587));  // 300 bytes of UTF-8
  givenCloud("Wide", tooLong, 1);
  givenCloud("Starred", "a*b", 1);
  givenCloud("Only", "only", 1);
  // one file with "only" where case is ignored: a pull of it would overwrite the other
  givenCloud("Twin", "ONLY", 2);
  markRequests();

  runSync(store->list());
  runSync(store->list());

  EXPECT_EQ(localText("only"), version("Only", "only", 1));
  EXPECT_FALSE(exists(fileOf("ONLY"), folder()));
  for (const auto& request : backend.fake.requests().mid(mark)) {
    const bool bodyOfRefused =
        request.path.endsWith("/projects") && request.param("select").contains("body") &&
        (request.param("id") == "eq." + tooLong || request.param("id") == "eq.a*b" ||
         request.param("id") == "eq.ONLY");
    EXPECT_FALSE(bodyOfRefused) << "a refused row was downloaded";
  }
}

// A trash that is a link cannot take the project: the queued body must not pile up as one more
// backup beside the document at every start.
TEST_F(CloudActivationTest, ALinkedTrashLeavesNoNewBackupAtAnyStart) {
  givenLocal("Gone", "gone");
  givenSidecar("gone", UtcTime::fromMicros(kStartUs - 60'000'000));
  const QString elsewhere = tmp_.path() + "/elsewhere";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  ASSERT_TRUE(QFile::link(elsewhere, local->trashDir()));

  activate();
  for (int start = 0; start < 2; ++start) {  // the next starts of the program
    store->dispose();
    store = makeStore(cloud);
    activate();
  }

  EXPECT_TRUE(backupsOf("gone").isEmpty()) << backupsOf("gone").join(' ').toStdString();
  EXPECT_EQ(localText("gone"), version("Gone", "gone", 1)) << "the project stays";
  EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

// A backend that lists nothing by mistake must not wipe the synced projects for good.
TEST_F(CloudActivationTest, AnEmptyBackendListMovesEverySyncedProjectToTheTrashToBeMovedBack) {
  // given: three synced projects, one with a conflict backup, and no row left in the backend
  const UtcTime t = UtcTime::fromMicros(kStartUs - 60'000'000);
  for (const QString id : {"a", "b", "c"}) {
    givenLocal("Project " + id, id);
    givenSidecar(id, t);
  }
  writeDoc("a.local-backup-1714557000000.json", version("Project a", "a", 0), folder());

  // when the pull meets the empty list
  const auto rows = runSync(store->list());

  // then nothing is listed, and the trash holds each project's files under their own names
  EXPECT_TRUE(rows.isEmpty());
  EXPECT_TRUE(files(folder()).isEmpty());
  const QDir trash(local->trashDir());
  const QStringList entries = trash.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  ASSERT_EQ(entries.size(), 3);
  const QStringList expected[] = {
      {"a.korvan", "a.local-backup-1714557000000.json"}, {"b.korvan"}, {"c.korvan"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(entries[i].endsWith("-" + QString(QChar(u'a' + i)))) << entries[i].toStdString();
    EXPECT_EQ(files(trash.filePath(entries[i])), expected[i]);
  }

  // and a restore by hand is a file move
  for (const QString& entry : entries) {
    for (const QString& name : files(trash.filePath(entry))) {
      ASSERT_TRUE(QFile::rename(trash.filePath(entry) + "/" + name, folder() + "/" + name));
    }
  }
  QStringList names;
  for (const auto& row : runSync(local->list())) names.append(row.name);
  names.sort();
  EXPECT_EQ(names, (QStringList{"Project a", "Project b", "Project c"}));
  EXPECT_EQ(localText("a"), version("Project a", "a", 1));
  EXPECT_TRUE(runSync(local->hasBackupFor("a")));
}

TEST_F(CloudActivationTest, ThePullDeletesByIdAndLeavesARefusedProject) {
  // given: two local projects named Panel, one deleted elsewhere, one in the backend
  const UtcTime t = givenCloud("Panel", "kept", 1);
  givenLocal("Panel", "kept", 1);
  givenSidecar("kept", t);
  givenLocal("Panel", "gone", 1);
  givenSidecar("gone", t);
  // a save the backend refused, with a newer row written elsewhere since
  givenTerminalFailureNext();
  save("Refused", "refused");
  givenSidecar("refused", t);
  givenCloud("Refused", "refused", 2);

  runSync(store->list());

  EXPECT_TRUE(exists(fileOf("kept"), folder()));
  EXPECT_FALSE(exists(fileOf("gone"), folder()));
  EXPECT_EQ(localText("refused"), doc("Refused", "refused", "2024-05-01T09:00:00Z"))
      << "the refused save is kept";
  EXPECT_EQ(statusOf("refused"), Status::error);
  EXPECT_TRUE(backupsOf("refused").isEmpty());
}

TEST_F(CloudActivationTest, ThePullLeavesAQueuedProjectToTheDrainWhichKeepsBothDocuments) {
  // given: a queued save, and a newer row written by another device since the last sync
  const UtcTime t = givenCloud("Queued", "queued", 1);
  givenLocal("Queued", "queued", 1);
  givenSidecar("queued", t);
  givenQueued("Queued", "queued", 5);
  givenCloud("Queued", "queued", 2);

  // when: the list's own pass fails for the network, so only the pull meets the project
  backend.fake.dropNext();
  runSync(store->list());

  // then
  EXPECT_EQ(count("unexpected_queued_entry_during_pull"), 1);
  EXPECT_EQ(localText("queued"), version("Queued", "queued", 5)) << "not downloaded over";
  EXPECT_EQ(queuedIds(), QStringList{"queued"});

  // and the drain's conflict rule keeps both
  runSync(store->drainIfOnline());
  EXPECT_EQ(localText("queued"), version("Queued", "queued", 2));
  ASSERT_EQ(backupsOf("queued").size(), 1);
  EXPECT_EQ(readFile(backupsOf("queued")[0], folder()), version("Queued", "queued", 5).toUtf8());
  EXPECT_EQ(statusOf("queued"), Status::cloud);
}

TEST_F(CloudActivationTest, APullListSlowerThan5SecondsOrFailingChangesNothing) {
  const UtcTime t = givenCloud("Newer", "newer", 2);
  givenLocal("Newer", "newer", 1);
  givenSidecar("newer", UtcTime::fromMicros(t.micros() - 1));

  auto listing = startHeld(6000, [&] { return store->list(); });
  backend.timers.advance(5000);
  runSync(std::move(listing));
  EXPECT_EQ(count("list_cloud_timeout"), 1);
  EXPECT_EQ(localText("newer"), version("Newer", "newer", 1));
  backend.timers.advance(1000);

  givenTerminalFailureNext("boom");
  runSync(store->list());
  ASSERT_EQ(count("list_cloud_error"), 1);
  EXPECT_EQ(SyncTelemetry::instance().records().back().details, QString("boom"));
  EXPECT_EQ(localText("newer"), version("Newer", "newer", 1));
}

// ---- deactivation ------------------------------------------------------------------------------

TEST_F(CloudActivationTest, DeactivationTurnsEveryStatusLocalAndLaterSavesStayLocal) {
  save("Up", "up");
  givenTerminalFailureNext("disk full");
  save("Bad", "bad");
  givenQueued("Wait", "wait");
  const auto queued = store->queuedEntries();
  const auto publishedBefore = published.size();

  store->deactivateCloud();

  EXPECT_GT(published.size(), publishedBefore);
  EXPECT_EQ(
      published.back(),
      (SyncStatusMap{{"bad", Status::local}, {"up", Status::local}, {"wait", Status::local}}));
  EXPECT_EQ(store->serverTime("up"), std::nullopt);
  const auto rows = runSync(store->list());
  for (const auto& row : rows) EXPECT_EQ(row.error, std::nullopt) << row.name.toStdString();
  const int before = requestCount();
  save("Up", "up", "2024-05-01T11:00:00Z");
  EXPECT_EQ(requestCount(), before) << "a later save writes locally only";
  EXPECT_EQ(store->queuedEntries().size(), queued.size());
  EXPECT_EQ(count("deactivate_cloud"), 1);
}

TEST(AssignLegacyIdTest, AddsAnIdOnlyWhereThereIsNone) {
  const QString withId = R"({"projectId":"p1","name":"A"})";
  EXPECT_EQ(assignLegacyId(withId).id, "p1");
  EXPECT_EQ(assignLegacyId(withId).text, withId);
  const auto assigned = assignLegacyId(R"({"name":"A"})");
  EXPECT_EQ(idFrom(assigned.text), assigned.id);
  EXPECT_EQ(nameFromJson(assigned.text), QString("A"));
  EXPECT_THROW(assignLegacyId("[1]"), ArgumentError);
  EXPECT_THROW(assignLegacyId(R"({"projectId":3})"), FormatError);
  EXPECT_TRUE(sameDocument(R"({"a":1,"b":[1,2]})", R"({"b":[1,2],"a":1})"));
  EXPECT_FALSE(sameDocument(R"({"a":1})", R"({"a":2})"));
  EXPECT_FALSE(sameDocument("x", "x"));
}

// ---- what the UI thread waits for ----------------------------------------------------------

// Holds the pool's read of the project "held" until released; the UI thread goes on meanwhile.
struct HeldRead {
  static inline std::atomic<bool> reached{false};
  static inline std::binary_semaphore release{0};
  static void hook(const QString& projectId) {
    if (projectId != QLatin1String("held") || reached.exchange(true)) return;
    release.acquire();
  }
};

// The user saves a project while activation's read of it waits on the pool: whatever the
// backend answered, the text read before the save is never the one that stays or goes up.
TEST_F(CloudActivationTest, ASaveWhileItsActivationReadIsHeldKeepsAndUploadsTheNewerText) {
  enum class Backend { listsIt, listsNone, fails };
  for (const Backend answer : {Backend::listsIt, Backend::listsNone, Backend::fails}) {
    SCOPED_TRACE(static_cast<int>(answer));
    store->deactivateCloud();
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
    backend.fake.clearRows("projects");
    store = makeStore(cloud);
    givenLocal("Held", "held", 1);
    givenLocal("Other", "other", 1);
    if (answer == Backend::listsIt) {
      givenSidecar("held", givenCloud("Held", "held", 1));
    }
    if (answer == Backend::fails) givenOffline();

    HeldRead::reached = false;
    pooledReadHookForTests = &HeldRead::hook;
    auto activation = store->activateCloud(cloud);
    while (!HeldRead::reached) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    pooledReadHookForTests = nullptr;
    if (answer == Backend::fails) givenOnline();
    // saved (and, online, uploaded and settled) while the older text waits to be handed over
    runSync(testing::saveText(*store, version("Held", "held", 2)));
    if (answer == Backend::fails) givenOffline();
    HeldRead::release.release();
    runSync(std::move(activation));
    givenOnline();
    runSync(store->drainIfOnline());

    EXPECT_EQ(localText("held"), version("Held", "held", 2));
    EXPECT_EQ(cloudBody("held"), version("Held", "held", 2)) << "the newer text went up last";
    EXPECT_EQ(statusOf("held"), Status::cloud);
    // The project with no row went up whatever the backend answered first.
    EXPECT_EQ(cloudBody("other"), version("Other", "other", 1));
  }
}

// A project synced while activation runs: the time its upload recorded stands against the sync
// record activation read before, so the project is neither taken back to the older time nor
// fetched again by the pull that follows.
TEST_F(CloudActivationTest, ATimeRecordedWhileActivationRunsStandsAgainstTheRecordsItReadBefore) {
  givenLocal("Held", "held", 2);  // the newer, so listed and adopted first
  givenSidecar("held", givenCloud("Held", "held", 2));
  givenLocal("Later", "later", 1);
  givenSidecar("later", givenCloud("Later", "later", 1));

  HeldRead::reached = false;
  pooledReadHookForTests = &HeldRead::hook;
  auto activation = store->activateCloud(cloud);
  while (!HeldRead::reached) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  pooledReadHookForTests = nullptr;
  // saved and uploaded after activation read the records, before it meets the project's row
  runSync(testing::saveText(*store, version("Later", "later", 3)));
  const auto uploaded = sidecarTime("later");
  ASSERT_TRUE(uploaded);
  markRequests();
  HeldRead::release.release();
  runSync(std::move(activation));

  EXPECT_EQ(sidecarTime("later"), uploaded);
  EXPECT_EQ(store->serverTime("later"), uploaded);
  EXPECT_EQ(cloudBody("later"), version("Later", "later", 3));
  int fetched = 0;
  for (int i = mark; i < requestCount(); ++i) {
    const auto& request = backend.fake.requests()[i];
    if (request.method == "GET" && request.param("select").contains("body") &&
        request.param("id") == "eq.later") {
      ++fetched;
    }
  }
  EXPECT_LE(fetched, 1) << "fetched again by the pull";
}

// Activation renames a project whose name a backend row bears while a Duplicate of it runs: each
// takes a name of its own, whichever chooses first.
TEST_F(CloudActivationTest, ADuplicateAndAnActivationRenameStartedTogetherTakeDifferentNames) {
  givenCloud("Panel", "p9", 1);
  givenLocal("Panel", "held");

  HeldRead::reached = false;
  pooledReadHookForTests = &HeldRead::hook;
  auto activation = store->activateCloud(cloud);
  // held once activation has read the names, before it renames the project
  while (!HeldRead::reached) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  pooledReadHookForTests = nullptr;
  auto duplicating = store->duplicate(ProjectRef::byId("held"));
  HeldRead::release.release();
  const QString copy = runSync(std::move(duplicating));
  runSync(std::move(activation));

  const QString renamed = *nameFromJson(localText("held"));
  QStringList names{renamed, copy};
  names.sort();
  EXPECT_EQ(names, (QStringList{"Panel (2)", "Panel (3)"}));
  ASSERT_TRUE(cloudRow("held"));
  EXPECT_EQ((*cloudRow("held"))["name"], renamed.toStdString());
}

// Records the listings of the folder that the UI thread makes.
struct UiListings {
  static inline std::atomic<int> count{0};
  static void hook(const QString&) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++count;
  }
};

class ListingsCaseIgnoringTest : public CloudActivationTest,
                                 public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    CloudActivationTest::SetUp();
    if (GetParam()) caseIgnoring.emplace(root());
  }
  void TearDown() override {
    project_files::listingHookForTests = nullptr;
    caseIgnoring.reset();
    CloudActivationTest::TearDown();
  }
  std::optional<testing::CaseIgnoringFiles> caseIgnoring;
};

// A start and a page load list the folder only on the pool, whether the folder tells case apart
// or not: synced projects, one with a save the backend never got (its record read by the drain),
// one the backend lacks and one only the backend holds.
TEST_P(ListingsCaseIgnoringTest, AStartAndAPageLoadNeverListTheFolderOnTheUiThread) {
  const UtcTime synced = givenCloud("Synced", "synced", 1);
  givenLocal("Synced", "synced", 1);
  givenSidecar("synced", synced);
  const UtcTime unsynced = givenCloud("Unsynced", "unsynced", 1);
  givenLocal("Unsynced", "unsynced", 5);
  givenSidecar("unsynced", unsynced);
  givenLocal("Fresh", "fresh", 1);
  givenCloud("Remote", "remote", 1);

  UiListings::count = 0;
  project_files::listingHookForTests = &UiListings::hook;
  {
    // A start makes its store, whose backup and trash purge walks the folder.
    LocalSaveStorage made(userId, LocalStoreOptions{root(), &backend.clock});
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
  }
  activate();
  const ProjectListing page = runSync(store->listWithNotes());
  project_files::listingHookForTests = nullptr;

  EXPECT_EQ(UiListings::count, 0);
  EXPECT_EQ(page.rows.size(), 4);
  for (const QString id : {"synced", "unsynced", "fresh", "remote"}) {
    EXPECT_EQ(statusOf(id), Status::cloud) << id.toStdString();
  }
  EXPECT_EQ(cloudBody("unsynced"), version("Unsynced", "unsynced", 5));
}

INSTANTIATE_TEST_SUITE_P(Folders, ListingsCaseIgnoringTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CaseIgnoring" : "Ordinary"; });

}  // namespace
}  // namespace korvane
