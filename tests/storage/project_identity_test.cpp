// A row acts on the project the user picked and on nothing else: documents without a usable id,
// copies that carry another project's id and names several projects share, in the local store
// and in the cloud-mirrored store against the loopback fake backend.
#include <gtest/gtest.h>

#include "composite_store_fixture.h"
#include "core/log.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/file_write.h"
#include "data/storage/internal/folder_pass.h"
#include "data/storage/internal/sync_sidecar.h"
#include "engine/errors.h"
#include "support/file_operation_stop.h"
#include "support/save_text.h"

namespace korvane {
namespace {

using testing::CompositeStoreTest;
using testing::Json;
using testing::LocalStoreTest;
using testing::runSync;

const QString kOtherId = QStringLiteral("cccccccc-1111-4222-8333-444444444444");

// The row of the project that bears the name and is not kOtherId's.
ProjectMeta rowOtherThan(const QList<ProjectMeta>& rows, const QString& id) {
  for (const ProjectMeta& row : rows) {
    if (row.projectId != id) return row;
  }
  return {};
}

// What a file may hold instead of a usable id: none, one of another form, one written by an
// older version in upper case, one that names a folder.
struct UnusableId {
  const char* label;
  const char* member;  // the "projectId" member as written, or empty for none
};
const UnusableId kUnusableIds[] = {
    {"no id", ""},
    {"upper case", R"("projectId":"EEEEEEEE-5555-4666-8777-888888888888",)"},
    {"hand-written", R"("projectId":"Legacy-Panel-ID",)"},
    {"braced", R"("projectId":"{3f2b8c1e-0a4d-4c2e-9b1a-7d6e5f4a3b2c}",)"},
    {"not text", R"("projectId":42,)"},
};

QByteArray unusableDoc(const UnusableId& id, const char* circuit) {
  return QByteArray(R"({"name":"RenamedC",)") + id.member + R"("comps":{"c":")" + circuit +
         R"("},"wires":[]})";
}

// ---- the local store ------------------------------------------------------------------------

TEST_F(LocalStoreTest, ARowWithoutAUsableIdActsOnItsOwnFileNeverOnAnotherOfItsName) {
  for (const UnusableId& form : kUnusableIds) {
    SCOPED_TRACE(form.label);
    // given a document without a usable id beside another project of the same name
    QDir(partition()).removeRecursively();
    writeFile("legacy.korvan", unusableDoc(form, "legacy"));
    writeDoc(kOtherId + ".korvan", doc("RenamedC", kOtherId));
    writeDoc(kOtherId + ".sync", "{}");
    // when the list is read, every row carries an id of its own
    const auto rows = runSync(store().list());
    ASSERT_EQ(rows.size(), 2);
    const ProjectMeta legacy = rowOtherThan(rows, kOtherId);
    ASSERT_TRUE(legacy.projectId);
    EXPECT_NE(legacy.projectId, kOtherId);
    // then opening and saving that row touches its own file
    const auto text = runSync(store().load(ProjectRef::of(legacy)));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains("legacy"));
    runSync(testing::saveText(store(), *text));
    EXPECT_EQ(files().filter(".korvan").size(), 2) << "no second file beside the old one";
    // and deleting it takes its file only
    runSync(store().remove(ProjectRef::of(legacy)));
    EXPECT_EQ(files(), (QStringList{kOtherId + ".korvan", kOtherId + ".sync"}));
    EXPECT_EQ(readFile(kOtherId + ".korvan"), doc("RenamedC", kOtherId).toUtf8());
  }
}

TEST_F(LocalStoreTest, ACopyCarryingAProjectsIdGetsItsOwnIdAndTheCurrentDocumentKeepsIt) {
  // given the current document and a copy made in a file manager, older and newer
  const QString current = doc("Report", kOtherId, "2026-01-02T00:00:00.000Z");
  writeDoc(kOtherId + ".korvan", current);
  writeDoc("Report copy.korvan", doc("Report", kOtherId, "2026-01-01T00:00:00.000Z"));
  writeDoc("Report copy 2.korvan", doc("Report", kOtherId, "2026-01-03T00:00:00.000Z"));
  // when
  const auto rows = runSync(store().list());
  // then the file named after the id keeps it, whatever the copies' times
  ASSERT_EQ(rows.size(), 3);
  QSet<QString> ids;
  for (const auto& row : rows) ids.insert(row.projectId.value_or(QString()));
  EXPECT_EQ(ids.size(), 3);
  EXPECT_TRUE(ids.contains(kOtherId));
  EXPECT_EQ(runSync(store().load(ProjectRef::byId(kOtherId))), current);
  // and deleting a copy's row leaves the current document
  for (const auto& row : rows) {
    if (row.projectId != kOtherId) runSync(store().remove(ProjectRef::of(row)));
  }
  EXPECT_EQ(files(), QStringList{kOtherId + ".korvan"});
  EXPECT_EQ(readFile(kOtherId + ".korvan"), current.toUtf8());
}

TEST_F(LocalStoreTest, OfMisnamedCopiesTheNewestTakesTheFreeIdsFileName) {
  writeDoc("old.korvan", doc("Old", "p-1", "2026-01-01T00:00:00.000Z"));
  writeDoc("new.korvan", doc("New", "p-1", "2026-01-05T00:00:00.000Z"));
  runSync(store().list());
  EXPECT_EQ(readFile("p-1.korvan"), doc("New", "p-1", "2026-01-05T00:00:00.000Z").toUtf8());
  EXPECT_EQ(files().size(), 2);
}

TEST_F(LocalStoreTest, AByIdOperationReadsOnlyThatProjectsFile) {
  writeDoc("p-1.korvan", doc("Mine", "p-1"));
  writeFile("bad.korvan", "{ nope");
  // A document claiming an id that another file is named after is not that project.
  writeDoc("p-2.korvan", doc("Impostor", "p-1"));
  EXPECT_EQ(runSync(store().load(ProjectRef::byId("p-1"))), doc("Mine", "p-1"));
  EXPECT_EQ(runSync(store().load(ProjectRef::byId("p-2"))), std::nullopt);
  EXPECT_THROW(runSync(store().rename(ProjectRef::byId("p-2"), "X")), StorageError)
      << "its file is there, but it is not that project";
  EXPECT_EQ(readFile("p-2.korvan"), doc("Impostor", "p-1").toUtf8());
}

TEST_F(LocalStoreTest, ANameSeveralProjectsBearPicksNoneOfThem) {
  writeDoc("a.korvan", doc("Report", "a"));
  writeDoc("b.korvan", doc("Report", "b"));
  const std::string message = "Several projects are named \"Report\": choose another name.";
  const auto expectRefused = [&](auto run) {
    try {
      run();
      ADD_FAILURE() << "not refused";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  };
  expectRefused([&] { runSync(store().load("Report")); });
  expectRefused([&] { runSync(store().remove("Report")); });
  expectRefused([&] { runSync(store().rename("Report", "Other")); });
  expectRefused([&] { runSync(store().duplicate("Report")); });
  EXPECT_EQ(files(), (QStringList{"a.korvan", "b.korvan"}));
  EXPECT_EQ(readFile("a.korvan"), doc("Report", "a").toUtf8());
}

TEST_F(LocalStoreTest, ADocumentTheListSummaryOnceRefusedIsListedAndOpened) {
  writeFile("p-1.korvan", R"({"name":"Timed","projectId":"p-1","savedAt":17,"comps":{}})");
  writeFile("p-2.korvan",
            R"({"name":"Counted","projectId":"p-2","stats":{"components":"3","wires":1}})");
  const auto rows = runSync(store().list());
  ASSERT_EQ(rows.size(), 2);
  for (const auto& row : rows) {
    EXPECT_TRUE(runSync(store().load(ProjectRef::of(row)))) << row.name.toStdString();
    if (row.name == "Counted") {
      EXPECT_EQ(row.wires, 1);
    }
  }
}

TEST_F(LocalStoreTest, DeleteOfADocumentNestedTooDeepSaysItCannotBeReadAndTouchesNothing) {
  const QByteArray deep = R"({"name":"Deep","projectId":"p-1","comps":)" + QByteArray(600, '[') +
                          QByteArray(600, ']') + "}";
  writeFile("p-1.korvan", deep);
  writeDoc("p-1.sync", "{}");
  EXPECT_TRUE(runSync(store().list()).isEmpty()) << "listed only when every reader opens it";
  try {
    runSync(store().remove(ProjectRef("Deep", "p-1")));
    ADD_FAILURE() << "removed";
  } catch (const StorageError& e) {
    EXPECT_STREQ(e.what(), "The file of \"Deep\" is there but cannot be read, so nothing was done");
  }
  EXPECT_EQ(files(), (QStringList{"p-1.korvan", "p-1.sync"}));
}

TEST_F(LocalStoreTest, ASaveBeyondTheSizeCapFailsAndWritesNothing) {
  const QString big = R"({"name":"Big","projectId":"p-1","pad":")" +
                      QString(LocalSaveStorage::kMaxDocumentBytes, u'x') + "\"}";
  try {
    runSync(testing::saveText(store(), big));
    ADD_FAILURE() << "saved";
  } catch (const StorageError& e) {
    EXPECT_EQ(std::string(e.what()), "The project is too large to save (33 MB; at most 32 MB)");
  }
  EXPECT_TRUE(files().isEmpty());
}

TEST_F(LocalStoreTest, AListingNamesTheDocumentsItSkippedAsTooLarge) {
  writeDoc("a.korvan", doc("Alpha", "a"));
  QFile huge(store().dir() + "/huge.korvan");  // sparse: it costs no disk
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly) &&
              huge.resize(LocalSaveStorage::kMaxDocumentBytes + 1));
  huge.close();
  const ProjectListing listing = runSync(store().listWithNotes());
  EXPECT_EQ(listing.rows.size(), 1);
  EXPECT_EQ(listing.notes.tooLarge, QStringList{"huge.korvan"});
  QFile::remove(huge.fileName());
  EXPECT_TRUE(runSync(store().listWithNotes()).notes.isEmpty());
}

TEST_F(LocalStoreTest, AReIdStoppedBetweenItsMoveAndItsRewriteIsFinishedByTheNextPass) {
  for (const QString oldId : {"ABCDEF99-1111-4222-8333-444444444444", "Legacy-Big"}) {
    SCOPED_TRACE(oldId.toStdString());
    QDir(partition()).removeRecursively();
    Json text = Json::parse(doc("Big", oldId).toStdString());
    text["comps"]["c1"] = "kept";
    writeFile("legacy.korvan", QByteArray::fromStdString(text.dump()));
    // given a pass stopped after the move and the record: the file is at its fresh name with
    // the record beside it, still holding the old id (its file operations: the move, the record
    // written and renamed into place; the rewrite's first is stopped)
    ProjectListing stopped;
    {
      const testing::FileOperationStop stop(4);
      stopped = runSync(store().listWithNotes());
    }
    ASSERT_EQ(files().size(), 2);
    const QString fresh = files()[0].chopped(7);
    ASSERT_EQ(files(), (QStringList{fresh + ".korvan", fresh + ".sync"}));
    EXPECT_TRUE(stopped.rows.isEmpty());
    EXPECT_EQ(stopped.notes.unreadable, QStringList{fresh + ".korvan"}) << "named, not hidden";
    // when the folder is listed twice more, the step is finished under the same id
    for (int listing = 0; listing < 2; ++listing) {
      const ProjectListing found = runSync(store().listWithNotes());
      ASSERT_EQ(found.rows.size(), 1);
      EXPECT_EQ(found.rows[0].projectId, fresh);
      EXPECT_EQ(found.rows[0].name, "Big");
      EXPECT_TRUE(found.notes.isEmpty());
    }
    text["projectId"] = fresh.toStdString();
    EXPECT_EQ(Json::parse(runSync(store().load(ProjectRef::byId(fresh)))->toStdString()), text);
    // with the record of the re-id, which the sync proves the derived id's row by
    EXPECT_EQ(files(), (QStringList{fresh + ".korvan", fresh + ".sync"}));
    EXPECT_EQ(parseReIdRecord(readFile(fresh + ".sync"), fresh)->oldId, oldId);
  }
}

TEST_F(LocalStoreTest, ADocumentFileThatCannotBeDecodedIsNamedNeverHidden) {
  const struct {
    const char* fileName;
    const char* bytes;
  } cases[] = {
      {"cut.korvan", R"({"name":"Cut","projectId":"p-1","comps":{)"},
      {"array.korvan", "[1,2,3]"},
      {"name-not-text.korvan", R"({"name":7,"projectId":"p-2"})"},
      {"empty.korvan", ""},
  };
  writeDoc("a.korvan", doc("Alpha", "a"));
  QStringList named;
  for (const auto& c : cases) {
    writeFile(c.fileName, c.bytes);
    named << c.fileName;
  }
  named.sort();
  LogCapture log;
  for (int listing = 0; listing < 2; ++listing) {
    const ProjectListing found = runSync(store().listWithNotes());
    EXPECT_EQ(found.rows.size(), 1);
    EXPECT_EQ(found.notes.unreadable, named);
  }
  EXPECT_TRUE(log.contains("cut.korvan"));
  EXPECT_EQ(log.lines().filter("cut.korvan").size(), 1) << "logged once, not at every listing";
}

// ---- the cloud-mirrored store ---------------------------------------------------------------

using CloudIdentityTest = CompositeStoreTest;

TEST_F(CloudIdentityTest, DeletingARowWithoutAUsableIdNeverDeletesAnotherProjectOfItsName) {
  // given a synced project and a document without a usable id of the same name
  save("RenamedC", kOtherId);
  writeFile("legacy.korvan", unusableDoc(kUnusableIds[2], "legacy"), folder());
  const auto rows = runSync(store->list());
  ASSERT_EQ(rows.size(), 2);
  const ProjectMeta legacy = rowOtherThan(rows, kOtherId);
  // when its row is deleted
  markRequests();
  runSync(store->remove(ProjectRef::of(legacy)));
  runSync(store->drainIfOnline());
  // then only its own id reached the backend, and the other project is whole everywhere
  EXPECT_FALSE(deletedIds().contains(kOtherId));
  EXPECT_TRUE(cloudRow(kOtherId));
  EXPECT_TRUE(exists(fileOf(kOtherId), folder()));
  EXPECT_TRUE(exists(kOtherId + ".sync", folder()));
}

TEST_F(CloudIdentityTest, ADeleteOfAProjectNotFoundLocallyLeavesTheBackendRowAndSidecar) {
  save("Kept", kOtherId);
  QFile::remove(folder() + "/" + fileOf(kOtherId));
  markRequests();
  EXPECT_THROW(runSync(store->remove(ProjectRef::byId(kOtherId))), ArgumentError);
  EXPECT_TRUE(deletedIds().isEmpty());
  EXPECT_TRUE(cloudRow(kOtherId));
  EXPECT_TRUE(exists(kOtherId + ".sync", folder()));
}

// More synced projects than a list shows: the oldest, renamed offline with its sidecar at the
// backend's time, is uploaded rather than replaced, and a second listing downloads no body.
TEST_F(CloudIdentityTest, ActivationAndThePullSeeEveryLocalProjectNotOnlyTheNewest) {
  // given 56 projects synced by an earlier session
  constexpr int kProjects = LocalSaveStorage::kListLimit + 6;
  for (int i = 0; i < kProjects; ++i) {
    const QString id = QStringLiteral("p-%1").arg(i);
    save(QStringLiteral("Project %1").arg(i), id,
         QStringLiteral("2024-05-01T09:%1:00Z").arg(59 - i, 2, 10, QChar('0')));
  }
  const QString oldest = QStringLiteral("p-%1").arg(kProjects - 1);
  store->deactivateCloud();
  // and the oldest renamed offline by an older version
  const Json synced = Json::parse(readFile(fileOf(oldest), folder()).toStdString());
  Json renamed = synced;
  renamed["name"] = "Renamed offline";
  writeDoc(fileOf(oldest), QString::fromStdString(renamed.dump()), folder());
  // when mirroring starts again and the list is read twice
  store = makeStore(nullptr);
  runSync(store->activateCloud(cloud));
  runSync(store->list());
  markRequests();
  runSync(store->list());
  // then the offline rename is kept and uploaded, and nothing was downloaded again
  EXPECT_EQ(nameFromJson(readFile(fileOf(oldest), folder())), "Renamed offline");
  EXPECT_EQ((*cloudRow(oldest))["body"]["name"], "Renamed offline");
  EXPECT_EQ(bodyDownloads(), 0);
}

TEST_F(CloudIdentityTest, APullNeverReplacesADifferingLocalTextWithoutABackup) {
  // given a local document the backend also holds, changed on another device, and no sidecar
  save("Shared", kOtherId);
  QFile::remove(folder() + "/" + kOtherId + ".sync");
  const QString mine = readFile(fileOf(kOtherId), folder());
  otherDeviceUploads(kOtherId, version("Shared elsewhere", kOtherId, 7));
  store->deactivateCloud();
  store = makeStore(nullptr);
  runSync(store->activateCloud(cloud));
  runSync(store->list());
  // then the backend's text is in place and this device's is a backup
  EXPECT_EQ(nameFromJson(readFile(fileOf(kOtherId), folder())), "Shared elsewhere");
  const QStringList backups =
      QDir(folder()).entryList({kOtherId + ".local-backup-*.json"}, QDir::Files);
  ASSERT_EQ(backups.size(), 1);
  EXPECT_EQ(readFile(backups[0], folder()), mine.toUtf8());
}

}  // namespace
}  // namespace korvane
