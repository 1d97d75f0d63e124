// The cloud-mirrored store keeps one identity per project on every device: a by-name action acts
// on the file the local store resolved the name to (never on the id another file's text claims),
// a project whose id an older version wrote outside the rule ends as one project and one backend
// row however many devices re-id it, rows this version cannot open are named once and not
// fetched at every listing, and a start downloads no body it already holds.
#include <functional>
#include <tuple>

#include "data/storage/file_write.h"
#include "data/storage/local_save_storage.h"
#include "engine/errors.h"
#include "storage/composite_store_fixture.h"

namespace korvane::testing {
namespace {

const QString kA = QStringLiteral("aaaaaaaa-1111-4222-8333-444444444444");
const QString kUpper = QStringLiteral("EEEEEEEE-5555-4666-8777-888888888888");

class SyncedIdentityTest : public CompositeStoreTest {
 protected:
  QStringList cloudIds() const {
    QStringList ids;
    for (const auto& row : backend.fake.rows("projects")) {
      ids << QString::fromStdString(row["id"].get<std::string>());
    }
    ids.sort();
    return ids;
  }
  // Waits for the deletes sent without being awaited.
  void settle() {
    runSync(store->drainIfOnline());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(SyncedIdentityTest, ByNameActionsOnACopyCarryingASyncedIdNeverReachThatProject) {
  struct Case {
    const char* action;
    std::function<void(CompositeSaveStorage&)> run;
  };
  const Case cases[] = {
      {"remove", [](CompositeSaveStorage& s) { runSync(s.remove("Report")); }},
      {"rename", [](CompositeSaveStorage& s) { runSync(s.rename("Report", "Old report")); }},
      {"open and save",
       [](CompositeSaveStorage& s) {
         const auto text = runSync(s.load("Report"));
         ASSERT_TRUE(text);
         runSync(s.save("Report", *text));
       }},
  };
  for (const Case& c : cases) {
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

  // when each device starts mirroring and lists, one after the other
  runSync(store->activateCloud(cloud));
  runSync(store->list());
  runSync(second.store->activateCloud(secondCloud));
  runSync(second.store->list());
  runSync(store->list());
  settle();

  // then the backend holds one row, under the id both derived, and each device one project
  const QString lower = kUpper.toLower();
  EXPECT_EQ(cloudIds(), QStringList{lower});
  for (CompositeSaveStorage* device : {store.get(), second.store.get()}) {
    const auto rows = runSync(device->listAll());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, "Upper Panel") << "no \"(2)\"";
    EXPECT_EQ(rows[0].projectId, lower);
  }
  EXPECT_FALSE(exists(kUpper + ".sync", folder())) << "the old sidecar went with the old row";
  EXPECT_EQ(count("reid_row_retired"), 1) << "once";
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

// The listing's re-id records under the derived id the old sidecar it continues, whether it
// makes the whole step or finishes one a kill stopped between the move and the rewrite; the old
// sidecar stays for the old row's retirement.
TEST_F(SyncedIdentityTest, AReIdCarriesTheOldSyncRecordAcrossAndSoDoesFinishingOne) {
  const QString lower = kUpper.toLower();
  const SyncSidecar old{kUpper, *UtcTime::parse(u"2024-05-01T10:00:00.123456Z"),
                        QStringLiteral("d"), QStringLiteral("c")};
  for (const QString& file : {kUpper + ".korvan", lower + ".korvan"}) {
    SCOPED_TRACE(file.toStdString());
    writeDoc(file, doc("Upper Panel", kUpper), folder());
    writeFile(kUpper + ".sync", encodeSidecar(old), folder());

    runSync(local->listAll());

    EXPECT_EQ(files(folder()), (QStringList{kUpper + ".sync", lower + ".korvan", lower + ".sync"}));
    const auto carried = parseContinuation(readFile(lower + ".sync", folder()), lower);
    ASSERT_TRUE(carried);
    EXPECT_EQ(encodeSidecar(*carried), encodeSidecar(old));
    EXPECT_FALSE(parseSidecar(readFile(lower + ".sync", folder())).has_value())
        << "no sidecar of the new id, which was never synced";
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
  }
}

// A project an older version synced under an upper-case id on two devices; device A edits it
// offline, device B re-ids it, uploads it under the derived id and retires the old row. When A
// meets B's row, it is A's last synced document with only the id changed: with the old sidecar's
// digest of it, that is known, and A's edit goes up as the newest. Without a digest nothing
// proves it, and the backend's text wins with A's edit kept as a backup and offered. A meets the
// row at its start, at a drain after a start whose backend list failed, or at a pull after a
// listing re-id'd a file that appeared during the session.
enum class MeetsRow { atStart, drainAfterFailedList, pullAfterReIdInSession };

class OfflineEditAcrossReIdTest : public SyncedIdentityTest,
                                  public ::testing::WithParamInterface<std::tuple<MeetsRow, bool>> {
};

TEST_P(OfflineEditAcrossReIdTest, WinsWhenTheOldSidecarProvesTheRowUnchanged) {
  const auto [route, withDigest] = GetParam();
  const QString lower = kUpper.toLower();
  // given the project synced on both devices by an older version
  const QString text = doc("Upper Panel", kUpper);
  const UtcTime synced = otherDeviceUploads(kUpper, text);
  const QByteArray oldSidecar =
      withDigest ? encodeSidecar(kUpper, synced, documentDigest(text), contentDigest(text))
                 : encodeSidecar(kUpper, synced);
  const QString edit = version("Upper Panel", kUpper, 42);
  writeFile(kUpper + ".sync", oldSidecar, folder());
  const QString otherRoot = tmp_.path() + "/device-2";
  writeDoc(kUpper + ".korvan", text, otherRoot + "/" + userId);
  writeFile(kUpper + ".sync", oldSidecar, otherRoot + "/" + userId);
  SecondDevice second(backend, userId, otherRoot);
  second.sessions.signIn(backend.fake.mintSession(userId));
  const auto secondReIds = [&] {
    runSync(second.store->activateCloud(std::make_shared<SupabaseCloudStorage>(second.client)));
    runSync(second.store->list());
    settle();
    ASSERT_EQ(cloudIds(), QStringList{lower});
  };

  // when device A meets device B's row under the derived id
  switch (route) {
    case MeetsRow::atStart:
      store->deactivateCloud();
      writeDoc(kUpper + ".korvan", edit, folder());
      secondReIds();
      runSync(store->activateCloud(cloud));
      break;
    case MeetsRow::drainAfterFailedList:
      store->deactivateCloud();
      writeDoc(kUpper + ".korvan", edit, folder());
      secondReIds();
      givenOffline();
      runSync(store->activateCloud(cloud));
      givenOnline();
      ASSERT_EQ(queuedIds(), QStringList{lower});
      break;
    case MeetsRow::pullAfterReIdInSession:
      runSync(store->list());  // the old row is named; the old sidecar stays
      secondReIds();
      writeDoc(kUpper + ".korvan", edit, folder());
      break;
  }
  runSync(store->list());
  backend.timers.advance(CompositeSaveStorage::kDebounceMs);  // a drain the gate deferred
  settle();

  // then
  EXPECT_EQ(cloudIds(), QStringList{lower});
  const Json body = cloudRow(lower).value()["body"];
  const Json here = Json::parse(readFile(lower + ".korvan", folder()).toStdString());
  const auto offered = runSync(local->findNewestBackup(lower));
  if (withDigest) {
    EXPECT_EQ(body["savedAt"], "2024-05-01T09:00:42Z") << "the offline edit went up";
    EXPECT_EQ(here["savedAt"], "2024-05-01T09:00:42Z");
    EXPECT_FALSE(runSync(local->hasBackupFor(lower))) << "nothing to offer";
    EXPECT_EQ(statusOf(lower), SyncStatus::cloud);
  } else {
    EXPECT_EQ(body["savedAt"], "2026-01-01T00:00:00.000Z") << "the backend's text won";
    EXPECT_EQ(here["savedAt"], "2026-01-01T00:00:00.000Z");
    ASSERT_TRUE(offered) << "the edit is kept and offered";
    EXPECT_EQ(offered->body["savedAt"], "2024-05-01T09:00:42Z");
  }
  EXPECT_EQ(here["projectId"], lower.toStdString());
  EXPECT_EQ(body["projectId"], lower.toStdString());
  EXPECT_TRUE(queuedIds().isEmpty());
}

std::string meetsRowName(const ::testing::TestParamInfo<std::tuple<MeetsRow, bool>>& info) {
  static const char* const kRoutes[] = {"atStart", "drainAfterFailedList",
                                        "pullAfterReIdInSession"};
  const auto [route, withDigest] = info.param;
  return std::string(kRoutes[int(route)]) + (withDigest ? "_withDigest" : "_withoutDigest");
}

INSTANTIATE_TEST_SUITE_P(OldSidecar, OfflineEditAcrossReIdTest,
                         ::testing::Combine(::testing::Values(MeetsRow::atStart,
                                                              MeetsRow::drainAfterFailedList,
                                                              MeetsRow::pullAfterReIdInSession),
                                            ::testing::Bool()),
                         meetsRowName);

// A record under the project's id proves nothing unless its old id derives that id: one forged
// with another project's old id, or naming the project's own id, leaves the present rule at the
// drain (the backend's text wins, the local edit is kept and offered).
TEST_F(SyncedIdentityTest, ARecordWhoseOldIdDoesNotDeriveTheProjectsProvesNothing) {
  const QString theirs = doc("Panel", kA);
  for (const QString& oldId : {QStringLiteral("FFFFFFFF-5555-4666-8777-888888888888"), kA}) {
    SCOPED_TRACE(oldId.toStdString());
    // given another device's row, and here an edit queued at a start whose list failed, beside
    // a record whose digest matches that row under oldId
    const UtcTime rowTime = otherDeviceUploads(kA, theirs);
    store->deactivateCloud();
    writeDoc(fileOf(kA), version("Panel", kA, 42), folder());
    const SyncSidecar record{oldId, rowTime, documentDigest(theirs), contentDigest(theirs, oldId)};
    writeFile(kA + ".sync", encodeContinuation(kA, record), folder());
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
    EXPECT_EQ(offered->body["savedAt"], "2024-05-01T09:00:42Z");
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
  }
}

// A listing's pass stopped between a re-id's move and its rewrite (a full disk for a moment)
// leaves the file at the derived name still holding the old id. The pull in the same listing
// meets another device's row under the derived id: it must not write over that file, which holds
// the only copy of the edit made here. The next listing finishes the re-id and keeps the edit.
// The re-id's first operation is its move; the one after it is stopped.
int stoppedReIdOps = 0;
void stopTheOperationAfterTheMove() {
  if (++stoppedReIdOps == 2) throw StorageError("stopped");
}

TEST_F(SyncedIdentityTest, APullNeverWritesOverAReIdStoppedBetweenItsMoveAndItsRewrite) {
  const QString lower = kUpper.toLower();
  // given a project an older version synced under an upper-case id, edited here since
  const QString text = doc("Upper Panel", kUpper);
  const UtcTime synced = otherDeviceUploads(kUpper, text);
  writeFile(kUpper + ".sync",
            encodeSidecar(kUpper, synced, documentDigest(text), contentDigest(text)), folder());
  writeDoc("upper.korvan", version("Upper Panel", kUpper, 42), folder());
  // and another device that re-id'd it first
  otherDeviceUploads(lower, doc("Upper Panel", lower));

  // when a listing's pass is stopped after the move
  stoppedReIdOps = 0;
  setFileOperationHookForTests(&stopTheOperationAfterTheMove);
  runSync(store->list());
  setFileOperationHookForTests(nullptr);

  // then the pull left the file alone, for the listing's own pass to finish
  EXPECT_EQ(Json::parse(readFile(lower + ".korvan", folder()).toStdString()),
            Json::parse(version("Upper Panel", lower, 42).toStdString()));
  // and once the next listing finished the re-id, the edit is the document or offered
  runSync(store->list());
  settle();
  const Json here = Json::parse(readFile(lower + ".korvan", folder()).toStdString());
  EXPECT_EQ(here["projectId"], lower.toStdString());
  const auto offered = runSync(local->findNewestBackup(lower));
  EXPECT_TRUE(here["savedAt"] == "2024-05-01T09:00:42Z" ||
              (offered && offered->body["savedAt"] == "2024-05-01T09:00:42Z"))
      << "the edit was lost";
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
