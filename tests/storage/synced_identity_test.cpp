// The cloud-mirrored store keeps one identity per project on every device: a by-name action acts
// on the file the local store resolved the name to (never on the id another file's text claims),
// a project whose id an older version wrote outside the rule ends as one project and one backend
// row however many devices re-id it, rows this version cannot open are named once and not
// fetched at every listing, and a start downloads no body it already holds.
#include <functional>
#include <tuple>
#include <vector>

#include "data/storage/internal/folder_pass.h"
#include "data/storage/internal/sync_sidecar.h"
#include "data/storage/local_save_storage.h"
#include "engine/errors.h"
#include "platform/backend/backend_errors.h"
#include "storage/composite_store_fixture.h"
#include "support/file_operation_stop.h"
#include "support/save_text.h"

namespace korvane::testing {
namespace {

const QString kA = QStringLiteral("aaaaaaaa-1111-4222-8333-444444444444");
const QString kUpper = QStringLiteral("EEEEEEEE-5555-4666-8777-888888888888");
const UtcTime kSyncedAt = *UtcTime::parse(u"2024-05-01T10:00:00.123456Z");

class SyncedIdentityTest : public CompositeStoreTest {};

// What a user does to a project by its name, one at a time.
struct ByNameAction {
  const char* action;
  std::function<void(CompositeSaveStorage&)> run;
};
std::vector<ByNameAction> byNameActions(const QString& name) {
  return {
      {"remove", [name](CompositeSaveStorage& s) { runSync(s.remove(name)); }},
      {"rename", [name](CompositeSaveStorage& s) { runSync(s.rename(name, name + " renamed")); }},
      {"open and save",
       [name](CompositeSaveStorage& s) {
         const auto text = runSync(s.load(name));
         ASSERT_TRUE(text);
         runSync(saveText(s, *text));
       }},
  };
}

TEST_F(SyncedIdentityTest, ByNameActionsOnACopyCarryingASyncedIdNeverReachThatProject) {
  for (const ByNameAction& c : byNameActions("Report")) {
    SCOPED_TRACE(c.action);
    // given synced project A, renamed since a copy of its older text was made by hand
    save(QStringLiteral("Report v2 ") + c.action, kA);
    runSync(store->list());
    writeDoc("Report copy.korvan", doc("Report", kA), folder());
    const QByteArray aBefore = readFile(fileOf(kA), folder());
    const auto rowBefore = cloudRow(kA);
    markRequests();
    // when the action goes by the copy's name
    c.run(*store);
    settle();
    // then A is whole here and at the backend, and nothing was sent under its id
    EXPECT_EQ(readFile(fileOf(kA), folder()), aBefore);
    EXPECT_TRUE(exists(kA + ".sync", folder()));
    EXPECT_EQ(cloudRow(kA), rowBefore);
    EXPECT_FALSE(deletedIds().contains(kA));
    EXPECT_TRUE(uploadsOf(kA).empty());
    EXPECT_FALSE(exists("Report copy.korvan", folder()));
    runSync(store->remove(ProjectRef::byId(kA)));
    for (const auto& row : runSync(store->listAll())) runSync(store->remove(ProjectRef::of(row)));
    settle();
  }
}

TEST_F(SyncedIdentityTest, ProjectNotFoundNamesTheRowAsShown) {
  save("Kitchen", kA);
  const auto rows = runSync(store->list());
  ASSERT_EQ(rows.size(), 1);
  QFile::remove(folder() + "/" + fileOf(kA));
  try {
    runSync(store->remove(ProjectRef::of(rows[0])));
    ADD_FAILURE() << "removed";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Project not found: Kitchen");
  }
}

// A second device of the same account: its own folder, session and store on the same backend.
struct SecondDevice {
  SecondDevice(LoopbackAuth& backend, const QString& userId, const QString& root)
      : client(backend.fake.config(), sessions, backend.timers),
        local(std::make_shared<LocalSaveStorage>(userId, LocalStoreOptions{root, &backend.clock})),
        store(std::make_shared<CompositeSaveStorage>(
            nullptr, local, CompositeStoreOptions{&backend.timers, &backend.clock})) {}
  ~SecondDevice() { store->deactivateCloud(); }

  FakeSessionSource sessions;
  BackendClient client;
  std::shared_ptr<LocalSaveStorage> local;
  std::shared_ptr<CompositeSaveStorage> store;
};

TEST_F(SyncedIdentityTest, TwoDevicesReIdAnUpperCaseSyncedIdToOneProjectAndOneRow) {
  // given a project an older version synced under an upper-case id, on two devices
  const QString text = doc("Upper Panel", kUpper);
  const QByteArray oldSidecar = encodeSidecar(kUpper, otherDeviceUploads(kUpper, text));
  store->deactivateCloud();
  writeDoc("upper.korvan", text, folder());
  writeFile(kUpper + ".sync", oldSidecar, folder());
  const QString otherRoot = tmp_.path() + "/device-2";
  writeDoc(kUpper + ".korvan", text, otherRoot + "/" + userId);  // as an older version saved it
  SecondDevice second(backend, userId, otherRoot);
  second.sessions.signIn(backend.fake.mintSession(userId));
  auto secondCloud = std::make_shared<SupabaseCloudStorage>(second.client);
  markRequests();

  // when each device starts mirroring and lists, one after the other
  runSync(store->activateCloud(cloud));
  runSync(store->list());
  runSync(second.store->activateCloud(secondCloud));
  runSync(second.store->list());
  runSync(store->list());
  settle();

  // then the backend holds one row under the id both derived, beside the old row, which stays
  // for the devices on an older version that still hold it; each device holds one project
  const QString lower = kUpper.toLower();
  EXPECT_EQ(cloudIds(), (QStringList{kUpper, lower}));
  EXPECT_TRUE(deletedIds().isEmpty());
  for (CompositeSaveStorage* device : {store.get(), second.store.get()}) {
    const auto rows = runSync(device->listAll());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, "Upper Panel") << "no \"(2)\"";
    EXPECT_EQ(rows[0].projectId, lower);
  }
  const auto sidecar = parseSidecar(readFile(lower + ".sync", folder()));
  ASSERT_TRUE(sidecar && sidecar->reIdOf);
  EXPECT_EQ(sidecar->reIdOf->oldId, kUpper) << "the old sidecar went into the proof";
  EXPECT_FALSE(runSync(store->listWithNotes()).notes.refused.contains("Upper Panel"))
      << "the old row is this device's project";
}

// Another device re-id'd the project and retired its old row before this one listed: the old
// sidecar goes at the listing that finds the row gone, and only a sidecar of that kind.
TEST_F(SyncedIdentityTest, AnOldSidecarWhoseRowIsAlreadyGoneGoesAtTheNextListing) {
  const QString lower = kUpper.toLower();
  const QString text = doc("Upper Panel", lower);
  otherDeviceUploads(lower, text);
  store->deactivateCloud();
  writeDoc(lower + ".korvan", text, folder());
  const auto sidecar = [](const QString& id) {
    return R"({"projectId":")" + id.toUtf8() + R"(","serverUpdatedAt":"2024-05-01T10:00:00Z"})";
  };
  writeFile(kUpper + ".sync", sidecar(kUpper), folder());
  // An old sidecar of a project this device does not hold stays: nothing here replaced it.
  writeFile("Legacy-Panel-ID.sync", sidecar("Legacy-Panel-ID"), folder());

  runSync(store->activateCloud(cloud));
  runSync(store->list());
  settle();

  EXPECT_FALSE(exists(kUpper + ".sync", folder()));
  EXPECT_TRUE(exists("Legacy-Panel-ID.sync", folder()));
  EXPECT_TRUE(exists(lower + ".korvan", folder()));
  EXPECT_EQ(cloudIds(), QStringList{lower});
}

// A row under an id outside the rule that a listing finds beside a project of the id derived
// from it, which this device did not re-id, or which changed since: it is never deleted, its text
// stays, and it is named as one this version cannot open.
enum class NotOurs { caseTwin, craftedId, newerEdit };

class OldRowNotOursTest : public SyncedIdentityTest, public ::testing::WithParamInterface<NotOurs> {
 protected:
  struct OldRow {
    QString id;
    QString name;
    QString derived;
  };
  OldRow given(NotOurs kind) {
    switch (kind) {
      case NotOurs::caseTwin: {
        // Another project's row, never on this device, whose id is an upper-case twin of one here.
        const QString mine = QStringLiteral("aaaaaaaa-1111-4111-8111-111111111111");
        save("Other project", mine);
        const QString twin = mine.toUpper();
        otherDeviceUploads(twin, doc("Victim upper", twin));
        return {twin, "Victim upper", mine};
      }
      case NotOurs::craftedId: {
        // A document here whose id is the one derived from another project's old id.
        const QString crafted = *derivedProjectId("Legacy-Victim");
        save("Crafted", crafted);
        otherDeviceUploads("Legacy-Victim", doc("Victim legacy", "Legacy-Victim"));
        return {"Legacy-Victim", "Victim legacy", crafted};
      }
      case NotOurs::newerEdit: {
        // Re-id'd and uploaded here; then a device on an older version wrote the old row again.
        const QString text = doc("Upper Panel", kUpper);
        const QByteArray oldSidecar = encodeSidecar(kUpper, otherDeviceUploads(kUpper, text));
        store->deactivateCloud();
        writeDoc(kUpper + ".korvan", text, folder());
        writeFile(kUpper + ".sync", oldSidecar, folder());
        runSync(store->activateCloud(cloud));
        otherDeviceUploads(kUpper, doc("Upper Panel edited", kUpper));
        return {kUpper, "Upper Panel edited", kUpper.toLower()};
      }
    }
    return {};
  }
};

TEST_P(OldRowNotOursTest, IsNeitherDeletedNorLostAndIsNamed) {
  const OldRow old = given(GetParam());
  const auto before = cloudRow(old.id);
  ASSERT_TRUE(before);
  ASSERT_TRUE(cloudRow(old.derived));
  markRequests();

  const ProjectListing first = runSync(store->listWithNotes());
  const ProjectListing second = runSync(store->listWithNotes());
  settle();

  EXPECT_TRUE(deletedIds().isEmpty()) << deletedIds().join(", ").toStdString();
  EXPECT_EQ(cloudRow(old.id), before) << "its text stays";
  EXPECT_TRUE(cloudRow(old.derived));
  EXPECT_TRUE(exists(old.derived + ".korvan", folder()));
  for (const ProjectListing* listing : {&first, &second}) {
    EXPECT_TRUE(listing->notes.refused.contains(old.name))
        << listing->notes.refused.join(", ").toStdString();
  }
}

std::string notOursName(const ::testing::TestParamInfo<NotOurs>& info) {
  static const char* const kNames[] = {"caseTwin", "craftedId", "newerEdit"};
  return kNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Rows, OldRowNotOursTest,
                         ::testing::Values(NotOurs::caseTwin, NotOurs::craftedId,
                                           NotOurs::newerEdit),
                         notOursName);

// The listing's re-id records under the derived id the old id it continues, whether or not that
// id was ever synced here, and whether it makes the whole step or finishes one a kill stopped
// between the move and the rewrite; the old sidecar stays.
TEST_F(SyncedIdentityTest, AReIdIsRecordedWithOrWithoutAnOldSidecarAndSoIsFinishingOne) {
  const QString lower = kUpper.toLower();
  for (const bool synced : {true, false}) {
    // (an earlier build's step stopped after its move leaves the file under the derived id)
    for (const QString& file : {kUpper + ".korvan", lower + ".korvan"}) {
      SCOPED_TRACE(file.toStdString() + (synced ? " synced" : " never synced"));
      writeDoc(file, doc("Upper Panel", kUpper), folder());
      if (synced) writeFile(kUpper + ".sync", encodeSidecar(kUpper, kSyncedAt), folder());

      const auto rows = runSync(local->listAll());

      ASSERT_EQ(rows.size(), 1);
      const QString fresh = *rows[0].projectId;
      EXPECT_NE(fresh, lower);
      EXPECT_EQ(files(folder()), (QStringList{fresh + ".korvan", fresh + ".sync"}))
          << "the old sidecar went into the record";
      const auto record = parseReIdRecord(readFile(fresh + ".sync", folder()), fresh);
      ASSERT_TRUE(record);
      EXPECT_EQ(record->oldId, kUpper);
      EXPECT_EQ(record->continued.has_value(), synced);
      EXPECT_FALSE(parseSidecar(readFile(fresh + ".sync", folder())).has_value())
          << "no sidecar of the new id, which was never synced";
      for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
    }
  }
}

// A project re-id'd to the id derived from its old one, whose file was then removed by hand, leaves
// its record. Another file carrying the same old id (a copy, a forged id) is a project of its
// own: acting on it by its name neither takes over nor removes that record, nor reaches the row.
TEST_F(SyncedIdentityTest, AFileCarryingAnOldIdNeverTakesTheRecordLeftByARemovedProject) {
  int n = 0;
  for (const bool synced : {true, false}) {
    for (const ByNameAction& action : byNameActions("Fresh")) {
      SCOPED_TRACE(std::string(action.action) + (synced ? ", synced" : ", only re-id'd"));
      const QString oldId = QStringLiteral("Odd-%1").arg(++n);
      const QString derived = *derivedProjectId(oldId);
      // given the record of a project whose file went, and its row when it was synced
      if (synced) {
        const UtcTime at = otherDeviceUploads(derived, doc("Panel", derived));
        writeFile(derived + ".sync", encodeSidecar(derived, at), folder());
      } else {
        writeFile(derived + ".sync", encodeReIdRecord(derived, oldId), folder());
      }
      const QString record = QString::fromUtf8(readFile(derived + ".sync", folder()));
      ASSERT_FALSE(record.isEmpty());
      const auto row = cloudRow(derived);
      // when a file carrying the old id is acted on by its name
      writeDoc("fresh.korvan", doc("Fresh", oldId), folder());
      markRequests();
      action.run(*store);
      settle();
      // then the record and the row are as they were, and the file took another id
      EXPECT_EQ(QString::fromUtf8(readFile(derived + ".sync", folder())), record);
      EXPECT_EQ(cloudRow(derived), row);
      EXPECT_FALSE(deletedIds().contains(derived));
      EXPECT_TRUE(uploadsOf(derived).empty());
      EXPECT_FALSE(exists(fileOf(derived), folder()));
      for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
    }
  }
}

// A record an earlier build wrote (the old sidecar, with or without its digests, inside it) still
// reads; one whose old id does not derive the project's id, or a sidecar of the project's own,
// is no record.
TEST_F(SyncedIdentityTest, RecordsOfAnEarlierBuildStillRead) {
  const QString lower = kUpper.toLower();
  const QByteArray old = R"({"projectId":")" + kUpper.toUtf8() +
                         R"(","serverUpdatedAt":"2024-05-01T10:00:00.123456Z")";
  const struct {
    const char* what;
    QByteArray bytes;
    bool read;
  } cases[] = {
      {"with digests",
       R"({"projectId":")" + lower.toUtf8() + R"(","continues":)" + old +
           R"(,"documentSha256":"d","contentSha256":"c"}})",
       true},
      {"without digests", R"({"projectId":")" + lower.toUtf8() + R"(","continues":)" + old + "}}",
       true},
      {"this build's", encodeReIdRecord(lower, kUpper), true},
      {"another project's old id",
       R"({"projectId":")" + lower.toUtf8() +
           R"(","continues":"FFFFFFFF-5555-4666-8777-888888888888"})",
       false},
      {"a fresh id's record under the derived id",
       R"({"projectId":")" + lower.toUtf8() + R"(","reIdFrom":")" + kUpper.toUtf8() + R"("})",
       false},
      {"a sidecar of its own", encodeSidecar(lower, kSyncedAt), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto record = parseReIdRecord(c.bytes, lower);
    ASSERT_EQ(record.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(record->oldId, kUpper);
    }
  }
}

// A project an older version synced under an upper-case id on two devices, each with a sync
// record as that version writes it (id and time). Device B re-ids it and uploads it under the
// derived id; device A, whose record is at the old row's time, meets B's row. The row is A's
// project only while it is the old row with the id changed: then A's offline edit goes up as the
// newest, with no backup and no question. Once B edited the row, A's text (edited or not) becomes
// a project of its own, uploaded as a new row beside B's, which keeps its text. A meets the row
// at its start, at a drain after a start whose backend list failed, or at a pull after a listing
// re-id'd a file that appeared during the session.
enum class MeetsRow { atStart, drainAfterFailedList, pullAfterReIdInSession };
enum class Edited { here, hereAndThere, thereOnly };

class OfflineEditAcrossReIdTest
    : public SyncedIdentityTest,
      public ::testing::WithParamInterface<std::tuple<MeetsRow, Edited>> {};

TEST_P(OfflineEditAcrossReIdTest, GoesUpOnlyOverTheOldRowWithItsIdChanged) {
  const auto [route, edited] = GetParam();
  const QString lower = kUpper.toLower();
  // given the project synced on both devices by an older version
  const QString text = doc("Upper Panel", kUpper);
  const QByteArray oldRecord = encodeSidecar(kUpper, otherDeviceUploads(kUpper, text));
  const QString mine = edited == Edited::thereOnly ? text : version("Upper Panel", kUpper, 42);
  writeFile(kUpper + ".sync", oldRecord, folder());
  const QString otherRoot = tmp_.path() + "/device-2";
  writeDoc(kUpper + ".korvan", text, otherRoot + "/" + userId);
  writeFile(kUpper + ".sync", oldRecord, otherRoot + "/" + userId);
  SecondDevice second(backend, userId, otherRoot);
  second.sessions.signIn(backend.fake.mintSession(userId));
  const QString theirs = version("Upper Panel", lower, 7);
  const auto secondReIds = [&] {
    runSync(second.store->activateCloud(std::make_shared<SupabaseCloudStorage>(second.client)));
    runSync(second.store->list());
    settle();
    ASSERT_EQ(cloudIds(), (QStringList{kUpper, lower}));
    if (edited != Edited::here) runSync(saveText(*second.store, theirs));
  };

  // when device A meets device B's row under the derived id
  switch (route) {
    case MeetsRow::atStart:
      store->deactivateCloud();
      writeDoc(kUpper + ".korvan", mine, folder());
      secondReIds();
      runSync(store->activateCloud(cloud));
      break;
    case MeetsRow::drainAfterFailedList:
      store->deactivateCloud();
      writeDoc(kUpper + ".korvan", mine, folder());
      secondReIds();
      givenOffline();
      runSync(store->activateCloud(cloud));
      givenOnline();
      // queued under the fresh id the pass gave, where no drain sends it before the proof
      ASSERT_EQ(queuedIds().size(), 1);
      ASSERT_NE(queuedIds()[0], lower);
      break;
    case MeetsRow::pullAfterReIdInSession:
      runSync(store->list());  // the old row is named; the old sidecar stays
      secondReIds();
      writeDoc(kUpper + ".korvan", mine, folder());
      break;
  }
  markRequests();
  runSync(store->list());
  backend.timers.advance(CompositeSaveStorage::kDebounceMs);  // a drain the gate deferred
  settle();
  runSync(store->list());
  settle();

  // then no row was deleted, no backup written, and nothing waits
  EXPECT_TRUE(deletedIds().isEmpty());
  EXPECT_TRUE(cloudRow(kUpper)) << "the old row stays";
  EXPECT_TRUE(queuedIds().isEmpty());
  const Json mineJson = Json::parse(mine.toStdString());
  const Json body = cloudRow(lower).value()["body"];
  const auto rows = runSync(store->listAll());
  for (const auto& row : rows) {
    EXPECT_FALSE(runSync(local->hasBackupFor(*row.projectId))) << row.name.toStdString();
  }
  if (edited == Edited::here) {
    EXPECT_EQ(cloudIds(), (QStringList{kUpper, lower}));
    EXPECT_EQ(body["savedAt"], mineJson["savedAt"]) << "the offline edit went up";
    const Json here = Json::parse(readFile(lower + ".korvan", folder()).toStdString());
    EXPECT_EQ(here["savedAt"], mineJson["savedAt"]);
    EXPECT_EQ(here["projectId"], lower.toStdString());
    EXPECT_EQ(statusOf(lower), SyncStatus::cloud);
    ASSERT_EQ(rows.size(), 1);
    return;
  }
  // B's row keeps B's text; A's text is a project of its own, renamed, here and at the backend
  EXPECT_EQ(body, Json::parse(theirs.toStdString()));
  ASSERT_EQ(cloudIds().size(), 3);
  ASSERT_EQ(rows.size(), 2);
  const auto own = std::find_if(rows.begin(), rows.end(),
                                [&](const ProjectMeta& row) { return row.projectId != lower; });
  ASSERT_NE(own, rows.end());
  EXPECT_EQ(own->name, "Upper Panel (2)");
  EXPECT_EQ(statusOf(*own->projectId), SyncStatus::cloud);
  const Json ownRow = cloudRow(*own->projectId).value()["body"];
  EXPECT_EQ(ownRow["savedAt"], mineJson["savedAt"]);
  EXPECT_EQ(ownRow["name"], "Upper Panel (2)");
  EXPECT_EQ(ownRow["projectId"], own->projectId->toStdString());
  const Json here = Json::parse(readFile(lower + ".korvan", folder()).toStdString());
  EXPECT_EQ(here, Json::parse(theirs.toStdString())) << "B's project, pulled as it is";
}

std::string meetsRowName(const ::testing::TestParamInfo<std::tuple<MeetsRow, Edited>>& info) {
  static const char* const kRoutes[] = {"atStart", "drainAfterFailedList",
                                        "pullAfterReIdInSession"};
  static const char* const kEdits[] = {"_editedHere", "_editedHereAndThere", "_editedThereOnly"};
  const auto [route, edited] = info.param;
  return std::string(kRoutes[int(route)]) + kEdits[int(edited)];
}

INSTANTIATE_TEST_SUITE_P(
    OlderVersionRecords, OfflineEditAcrossReIdTest,
    ::testing::Combine(::testing::Values(MeetsRow::atStart, MeetsRow::drainAfterFailedList,
                                         MeetsRow::pullAfterReIdInSession),
                       ::testing::Values(Edited::here, Edited::hereAndThere, Edited::thereOnly)),
    meetsRowName);

// A record under the project's id proves nothing unless its old id derives that id: one forged
// with another project's old id, or naming the project's own id, leaves the present rule at the
// drain (the backend's text wins, the local edit is kept and offered). Nor does a record as the
// pass leaves under a fresh id move a project the backend holds under its own id.
TEST_F(SyncedIdentityTest, ARecordWhoseOldIdDoesNotDeriveTheProjectsProvesNothing) {
  const QString theirs = doc("Panel", kA);
  for (const QString forged :
       {R"({"projectId":"%1","continues":"%2"})", R"({"projectId":"%1","reIdFrom":"%2"})"})
    for (const QString& oldId : {QStringLiteral("FFFFFFFF-5555-4666-8777-888888888888"), kA}) {
      SCOPED_TRACE((forged + " " + oldId).toStdString());
      // given another device's row, and here an edit queued at a start whose list failed, beside
      // a record of a re-id from oldId
      otherDeviceUploads(kA, theirs);
      store->deactivateCloud();
      writeDoc(fileOf(kA), version("Panel", kA, 42), folder());
      writeFile(kA + ".sync", forged.arg(kA, oldId).toUtf8(), folder());
      givenOffline();
      runSync(store->activateCloud(cloud));
      givenOnline();
      // when the drain meets the row
      runSync(store->list());
      settle();
      // then
      EXPECT_EQ(cloudRow(kA).value()["body"]["savedAt"], "2026-01-01T00:00:00.000Z");
      const auto offered = runSync(local->findNewestBackup(kA));
      ASSERT_TRUE(offered) << "the edit is kept and offered";
      EXPECT_EQ(Json::parse(offered->text.toStdString())["savedAt"], "2024-05-01T09:00:42Z");
      for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
    }
}

// A listing's pass stopped between a re-id's move and its rewrite (a full disk for a moment)
// leaves the file at the derived name still holding the old id. The pull in the same listing
// meets another device's row under the derived id: it must not write over that file, which holds
// the only copy of the edit made here. The next listing finishes the re-id and keeps the edit.
TEST_F(SyncedIdentityTest, APullNeverWritesOverAReIdStoppedBetweenItsMoveAndItsRewrite) {
  const QString lower = kUpper.toLower();
  // given a project an older version synced under an upper-case id, edited here since
  const QString text = doc("Upper Panel", kUpper);
  const UtcTime synced = otherDeviceUploads(kUpper, text);
  writeFile(kUpper + ".sync", encodeSidecar(kUpper, synced), folder());
  writeDoc("upper.korvan", version("Upper Panel", kUpper, 42), folder());
  // and another device that re-id'd it first
  otherDeviceUploads(lower, doc("Upper Panel", lower));

  // when a listing's pass is stopped between the move and the rewrite
  {
    // (the re-id's file operations: the move 1, the record 2 and 3, the old sidecar's removal
    // 4; the rewrite's first is stopped)
    const FileOperationStop stop(5);
    runSync(store->list());
  }

  // then the pull left the derived id alone, for the listing's own pass to finish the re-id
  EXPECT_FALSE(exists(lower + ".korvan", folder()));
  // and once the next listing finished the re-id, the edit is the document or offered
  runSync(store->list());
  settle();
  const Json here = Json::parse(readFile(lower + ".korvan", folder()).toStdString());
  EXPECT_EQ(here["projectId"], lower.toStdString());
  const auto offered = runSync(local->findNewestBackup(lower));
  EXPECT_TRUE(
      here["savedAt"] == "2024-05-01T09:00:42Z" ||
      (offered && Json::parse(offered->text.toStdString())["savedAt"] == "2024-05-01T09:00:42Z"))
      << "the edit was lost";
}

// A device holding a project under an id outside the rule (with the sync record an older version
// wrote, or never synced) whose derived id is another project of the account: a case twin's, or
// one crafted as the version-5 id of the old one. The other project's row proves nothing, so the
// local text becomes a project and a row of its own (renamed when its name is taken), the other
// row keeps its text, and no row is deleted and no backup written.
struct Victim {
  const char* what;
  QString oldId;
  QString otherName;
  QString victimName;
  QString endsAs;
};

class DerivedIdOfAnotherProjectTest : public SyncedIdentityTest {
 protected:
  const Victim victims[2] = {
      {"case twin", "AAAAAAAA-1111-4111-8111-111111111111", "Other project", "Victim upper",
       "Victim upper"},
      {"crafted version-5 id", "Legacy-Victim", "Panel", "Panel", "Panel (2)"},
  };
  QString victimText(const Victim& v) const { return version(v.victimName, v.oldId, 42); }
  // The other project's row under the derived id, and here the victim as an older version left
  // it; with synced, its own row and record too.
  QString given(const Victim& v, bool synced) {
    const QString derived = *derivedProjectId(v.oldId);
    store->deactivateCloud();
    otherDeviceUploads(derived, doc(v.otherName, derived));
    if (synced) {
      writeFile(v.oldId + ".sync",
                encodeSidecar(v.oldId, otherDeviceUploads(v.oldId, victimText(v))), folder());
    }
    writeDoc(v.oldId + ".korvan", victimText(v), folder());
    return derived;
  }
  // The victim's text as a project of its own, here and at the backend.
  void expectOwnProject(const Victim& v, const QString& derived) {
    const auto rows = runSync(store->listAll());
    ASSERT_EQ(rows.size(), 2);
    const auto own = std::find_if(rows.begin(), rows.end(),
                                  [&](const ProjectMeta& row) { return row.projectId != derived; });
    ASSERT_NE(own, rows.end());
    EXPECT_EQ(own->name, v.endsAs);
    EXPECT_EQ(statusOf(*own->projectId), SyncStatus::cloud);
    Json expected = Json::parse(victimText(v).toStdString());
    expected["projectId"] = own->projectId->toStdString();
    expected["name"] = v.endsAs.toStdString();
    EXPECT_EQ(cloudRow(*own->projectId).value()["body"], expected);
    EXPECT_EQ(Json::parse(readFile(fileOf(*own->projectId), folder()).toStdString()), expected);
    EXPECT_EQ(Json::parse(readFile(fileOf(derived), folder()).toStdString()),
              Json::parse(doc(v.otherName, derived).toStdString()))
        << "the other project, pulled as it is";
    for (const auto& row : rows) EXPECT_FALSE(runSync(local->hasBackupFor(*row.projectId)));
  }
};

TEST_F(DerivedIdOfAnotherProjectTest, TheLocalTextBecomesAProjectOfItsOwnAndNoRowIsTouched) {
  for (const Victim& v : victims) {
    for (const bool synced : {true, false}) {
      SCOPED_TRACE(std::string(v.what) + (synced ? ", synced" : ", never synced"));
      const QString derived = given(v, synced);
      const auto otherRow = cloudRow(derived);
      const auto oldRow = cloudRow(v.oldId);
      markRequests();

      runSync(store->activateCloud(cloud));
      runSync(store->list());
      settle();

      EXPECT_TRUE(deletedIds().isEmpty()) << deletedIds().join(", ").toStdString();
      EXPECT_EQ(cloudRow(derived), otherRow) << "untouched";
      EXPECT_EQ(cloudRow(v.oldId), oldRow) << "untouched";
      EXPECT_EQ(cloudIds().size(), synced ? 3 : 2);
      expectOwnProject(v, derived);
      EXPECT_FALSE(exists(derived + ".sync", folder()) &&
                   parseReIdRecord(readFile(derived + ".sync", folder()), derived))
          << "nothing of the victim is left under the derived id";
      for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
      backend.fake.clearRows("projects");
    }
  }
}

// The backend's rows with the body of one id failing for the network.
class FailingBodies : public CloudSaveStorage {
 public:
  explicit FailingBodies(std::shared_ptr<CloudSaveStorage> inner) : inner_(std::move(inner)) {}
  QString failing;

  QCoro::Task<std::vector<CloudProjectMeta>> list() override { return inner_->list(); }
  QCoro::Task<std::optional<QString>> load(QString id) override {
    if (id == failing) throw NetworkError("The connection was refused");
    return inner_->load(id);
  }
  QCoro::Task<UtcTime> upsert(QString id, QString text) override {
    return inner_->upsert(id, text);
  }
  QCoro::Task<std::optional<UtcTime>> writeIfUnchanged(QString id, QString text,
                                                       std::optional<UtcTime> seen) override {
    return inner_->writeIfUnchanged(id, text, seen);
  }
  QCoro::Task<std::optional<UtcTime>> getUpdatedAt(QString id) override {
    return inner_->getUpdatedAt(id);
  }
  QCoro::Task<void> remove(QString id) override { return inner_->remove(id); }

 private:
  std::shared_ptr<CloudSaveStorage> inner_;
};

TEST_F(DerivedIdOfAnotherProjectTest, AFailedFetchDecidesNothingUntilALaterListing) {
  const Victim& v = victims[0];
  for (const bool oldBodyFails : {true, false}) {
    SCOPED_TRACE(oldBodyFails ? "the old row's body fails" : "the derived row's body fails");
    const QString derived = given(v, true);
    auto failing = std::make_shared<FailingBodies>(cloud);
    failing->failing = oldBodyFails ? v.oldId : derived;
    store = makeStore(nullptr);
    markRequests();

    // when a start and a listing cannot fetch one of the bodies
    runSync(store->activateCloud(failing));
    runSync(store->list());
    settle();

    // then the document stays under the fresh id the pass gave it, nothing is sent, nothing
    // is kept aside, and the derived id is not pulled while undecided
    const auto rows = runSync(local->listAll());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_NE(rows[0].projectId, derived);
    EXPECT_EQ(cloudIds().size(), 2);
    EXPECT_TRUE(deletedIds().isEmpty());
    EXPECT_TRUE(uploadsOf(*rows[0].projectId).empty());
    Json expected = Json::parse(victimText(v).toStdString());
    expected["projectId"] = rows[0].projectId->toStdString();
    EXPECT_EQ(Json::parse(readFile(fileOf(*rows[0].projectId), folder()).toStdString()), expected);
    EXPECT_FALSE(runSync(local->hasBackupFor(*rows[0].projectId)));

    // and a listing that fetches both decides
    failing->failing.clear();
    runSync(store->list());
    settle();
    EXPECT_TRUE(deletedIds().isEmpty());
    expectOwnProject(v, derived);
    store->deactivateCloud();
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
    backend.fake.clearRows("projects");
  }
}

TEST_F(SyncedIdentityTest, RowsThisVersionCannotOpenAreNamedAndNotFetchedAgain) {
  // given rows with ids outside the rule and one whose body names another id
  otherDeviceUploads("UPPER-ROW", doc("Old upper", "UPPER-ROW"));
  otherDeviceUploads("a/b", doc("Slashed", "a/b"));
  otherDeviceUploads(kA, doc("Elsewhere", "bbbbbbbb-1111-4222-8333-444444444444"));
  // when the page lists twice
  const ProjectListing first = runSync(store->listWithNotes());
  markRequests();
  const ProjectListing second = runSync(store->listWithNotes());
  // then the rows are named, none is a tile, and the second listing fetched no body
  const QStringList names{"Elsewhere", "Old upper", "Slashed"};
  EXPECT_EQ(first.notes.refused, names);
  EXPECT_EQ(second.notes.refused, names);
  EXPECT_TRUE(second.rows.isEmpty());
  EXPECT_EQ(bodyDownloads(), 0);
  EXPECT_TRUE(files(folder()).filter(".korvan").isEmpty()) << "nothing written for them";
}

TEST_F(SyncedIdentityTest, AStartFetchesNoBodyOfAnUnchangedSyncedProject) {
  // given synced projects, one of them edited offline since, one with an older sidecar
  for (int i = 0; i < 5; ++i) {
    save(QStringLiteral("Project %1").arg(i), QStringLiteral("p-%1").arg(i));
  }
  runSync(store->list());
  store->deactivateCloud();
  writeDoc(fileOf("p-1"), version("Project 1", "p-1", 7), folder());
  const auto sidecar = parseSidecar(readFile("p-2.sync", folder()));
  ASSERT_TRUE(sidecar && sidecar->documentSha256);
  writeFile("p-2.sync", encodeSidecar("p-2", sidecar->serverUpdatedAt), folder());
  // when mirroring starts again
  store = makeStore(nullptr);
  markRequests();
  runSync(store->activateCloud(cloud));
  // then only the edited project and the one without a digest asked for their bodies
  EXPECT_EQ(bodyDownloads(), 2);
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(statusOf(QStringLiteral("p-%1").arg(i)), SyncStatus::cloud);
  EXPECT_EQ(cloudRow("p-1").value()["body"]["savedAt"], "2024-05-01T09:00:07Z")
      << "the offline edit was uploaded";
}

}  // namespace
}  // namespace korvane::testing
