// The cloud-mirrored store keeps one identity per project on every device: a by-name action acts
// on the file the local store resolved the name to (never on the id another file's text claims),
// a project whose id an older version wrote outside the rule ends as one project and one backend
// row however many devices re-id it, rows this version cannot open are named once and not
// fetched at every listing, and a start downloads no body it already holds.
#include <functional>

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
