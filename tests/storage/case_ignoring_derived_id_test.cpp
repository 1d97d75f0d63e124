// The derived-id cases on a folder that ignores case and keeps spelling, as Windows and macOS
// folders are: there "<UPPER>.sync", an older version's record of an upper-case id, and the
// record of its lower-case twin are one file. The old record leaves that name at the re-id (into
// the fresh id's record), so nothing written for the twin can overwrite it or be read as it. Runs
// under the file layer's case-ignoring switch, and again on a mounted case-ignoring folder.
#include "data/storage/internal/folder_pass.h"
#include "data/storage/internal/sync_sidecar.h"
#include "storage/composite_store_fixture.h"
#include "support/case_ignoring_files.h"

namespace korvane::testing {
namespace {

const QString kTwin = QStringLiteral("AAAAAAAA-1111-4111-8111-111111111111");
const QString kDerived = QStringLiteral("aaaaaaaa-1111-4111-8111-111111111111");

class CaseIgnoringDerivedIdTest : public CompositeStoreTest {
 protected:
  void SetUp() override {
    CompositeStoreTest::SetUp();
    QDir().mkpath(folder());
    caseIgnoring.emplace(folder());
  }
  void TearDown() override {
    caseIgnoring.reset();
    CompositeStoreTest::TearDown();
  }
  // The victim as an older version left it here, synced under its upper-case id.
  QString givenVictimSyncedUnderTheTwin(const QString& text) {
    store->deactivateCloud();
    writeDoc(kTwin + ".korvan", text, folder());
    writeFile(kTwin + ".sync", encodeSidecar(kTwin, otherDeviceUploads(kTwin, text)), folder());
    return text;
  }

  // Mirroring starts and two listings follow.
  void whenMirroringSettles() {
    runSync(store->activateCloud(cloud));
    runSync(store->list());
    settle();
    runSync(store->list());
    settle();
  }
  // The victim (its text, under an id of its own) and "Other project" (under the lower-case
  // twin) each hold their own text here and on the backend, synced, and neither has a backup.
  void expectEachKeptApart(const QString& victim) {
    const auto rows = runSync(store->listAll());
    ASSERT_EQ(rows.size(), 2);
    for (const ProjectMeta& row : rows) {
      SCOPED_TRACE(row.name.toStdString());
      EXPECT_FALSE(runSync(local->hasBackupFor(*row.projectId)));
      EXPECT_EQ(statusOf(*row.projectId), SyncStatus::cloud);
      const Json here = fileJson(*row.projectId);
      EXPECT_EQ(cloudRow(*row.projectId).value()["body"], here);
      if (row.projectId == kDerived) {
        EXPECT_EQ(here, Json::parse(doc("Other project", kDerived).toStdString()));
      } else {
        Json expected = Json::parse(victim.toStdString());
        expected["projectId"] = row.projectId->toStdString();
        EXPECT_EQ(here, expected);
      }
    }
  }

  std::optional<CaseIgnoringFiles> caseIgnoring;
};

// The account's other project holds the lower-case twin: the victim becomes a project of its own,
// the other project is pulled into its own file, and neither text is lost, backed up as the
// other's, or written over the other's row.
TEST_F(CaseIgnoringDerivedIdTest, AnotherProjectUnderTheTwinKeepsItsTextAndTheVictimItsOwn) {
  const QString victim = givenVictimSyncedUnderTheTwin(version("Victim upper", kTwin, 42));
  otherDeviceUploads(kDerived, doc("Other project", kDerived));
  const auto otherRow = cloudRow(kDerived);
  const auto oldRow = cloudRow(kTwin);
  markRequests();

  whenMirroringSettles();

  EXPECT_TRUE(deletedIds().isEmpty());
  EXPECT_EQ(cloudRow(kDerived), otherRow) << "untouched";
  EXPECT_EQ(cloudRow(kTwin), oldRow) << "untouched";
  expectEachKeptApart(victim);
  const auto sidecar = parseOwnSidecar(readFile(kDerived + ".sync", folder()), kDerived);
  ASSERT_TRUE(sidecar) << "the other project's record, under its own spelling";
  EXPECT_FALSE(sidecar->reIdOf);
  EXPECT_TRUE(runSync(store->listWithNotes()).notes.refused.contains("Victim upper"))
      << "the old row went elsewhere: it is named";
}

// The state an earlier build left here: it moved the victim's document from the upper-case id to
// the lower-case one and wrote no record there, as the old sidecar (still spelled upper-case)
// "existed" under that name. That sidecar is read as the build's record of the re-id, which
// settles as the others do: the victim stays a project of its own, "Other project" keeps its id,
// and neither is offered as a backup of the other.
TEST_F(CaseIgnoringDerivedIdTest, AnEarlierBuildsCaseOnlyReIdSettlesAsItsRecord) {
  store->deactivateCloud();
  const QString victim = version("Victim upper", kDerived, 42);
  const UtcTime oldRowAt = otherDeviceUploads(kTwin, version("Victim upper", kTwin, 42));
  otherDeviceUploads(kDerived, doc("Other project", kDerived));
  writeDoc(kDerived + ".korvan", victim, folder());
  writeFile(kTwin + ".sync", encodeSidecar(kTwin, oldRowAt), folder());
  const auto otherRow = cloudRow(kDerived);
  markRequests();

  whenMirroringSettles();

  EXPECT_TRUE(deletedIds().isEmpty());
  EXPECT_EQ(cloudRow(kDerived), otherRow) << "untouched";
  expectEachKeptApart(victim);
  EXPECT_FALSE(runSync(local->hasBackupFor(kDerived)));
}

// The same project on two devices of the account, each on a case-ignoring folder: one project
// and one row under the lower-case id, the offline edit of the device that synced the old row as
// it is going up over it.
TEST_F(CaseIgnoringDerivedIdTest, TwoDevicesEndWithOneProjectAndTheOfflineEditGoesUp) {
  const QString text = doc("Upper Panel", kTwin);
  givenVictimSyncedUnderTheTwin(text);
  const QString otherRoot = tmp_.path() + "/device-2";
  const QString otherFolder = otherRoot + "/" + userId;
  writeDoc(kTwin + ".korvan", text, otherFolder);
  FakeSessionSource sessions;
  sessions.signIn(backend.fake.mintSession(userId));
  BackendClient client(backend.fake.config(), sessions, backend.timers);
  auto otherLocal =
      std::make_shared<LocalSaveStorage>(userId, LocalStoreOptions{otherRoot, &backend.clock});
  auto other = std::make_shared<CompositeSaveStorage>(
      nullptr, otherLocal, CompositeStoreOptions{&backend.timers, &backend.clock});
  runSync(other->activateCloud(std::make_shared<SupabaseCloudStorage>(client)));
  runSync(other->list());
  runSync(other->drainIfOnline());
  ASSERT_TRUE(cloudRow(kDerived));
  // this device edited it offline since it last synced the old row
  const QString mine = version("Upper Panel", kTwin, 42);
  writeDoc(kTwin + ".korvan", mine, folder());
  markRequests();

  runSync(store->activateCloud(cloud));
  runSync(store->list());
  settle();
  other->deactivateCloud();

  EXPECT_TRUE(deletedIds().isEmpty());
  const auto rows = runSync(store->listAll());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].projectId, kDerived);
  EXPECT_EQ(rows[0].name, "Upper Panel") << "no \"(2)\"";
  EXPECT_EQ(cloudRow(kDerived).value()["body"]["savedAt"], "2024-05-01T09:00:42Z");
  EXPECT_EQ(fileJson(kDerived)["savedAt"], "2024-05-01T09:00:42Z");
  EXPECT_FALSE(runSync(local->hasBackupFor(kDerived)));
  EXPECT_FALSE(runSync(store->listWithNotes()).notes.refused.contains("Upper Panel"));
}

}  // namespace
}  // namespace korvane::testing
