// What the user acts on is what they saw. A document whose id an older version wrote outside the
// rule gets a fresh id from the folder pass and reaches the id derived from its old one only once
// the sync proved the backend's row there its own; a text an earlier build already moved there
// moves on to a fresh id when the row turns out another project's. After such a move, a card, a
// question or an open page that still holds the old id acts on nothing: the old id names another
// project now, or none.
#include <functional>
#include <vector>

#include "core/safe_path.h"
#include "data/storage/internal/folder_pass.h"
#include "data/storage/internal/sync_record_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "data/storage/local_save_storage.h"
#include "engine/errors.h"
#include "storage/composite_store_fixture.h"
#include "support/file_operation_stop.h"
#include "support/save_text.h"

namespace korvane::testing {
namespace {

const QString kTwin = QStringLiteral("AAAAAAAA-1111-4111-8111-111111111111");
const QString kDerived = QStringLiteral("aaaaaaaa-1111-4111-8111-111111111111");

class MovedProjectTest : public CompositeStoreTest {
 protected:
  // Requests since the mark that wrote or deleted the row of id.
  int writesOf(const QString& id) const {
    int n = 0;
    const auto& requests = backend.fake.requests();
    for (int i = mark; i < requests.size(); ++i) {
      const auto& r = requests[i];
      if (r.method == "GET" || !r.path.endsWith("/projects")) continue;
      const Json row = Json::parse(r.body.toStdString(), nullptr, false);
      const bool named = r.param("id") == "eq." + id ||
                         (row.is_object() && row.value("id", "") == id.toStdString());
      if (named) ++n;
    }
    return n;
  }

  // An earlier build's re-id: the victim already under the derived id with the record it left,
  // and the backend's row there another project's. Listed before mirroring starts.
  QList<ProjectMeta> givenEarlierBuildsReIdOfAnotherProjectsId() {
    store->deactivateCloud();
    otherDeviceUploads(kDerived, doc("Other project", kDerived));
    writeDoc(fileOf(kDerived), doc("Victim upper", kDerived), folder());
    writeFile(kDerived + ".sync", encodeReIdRecord(kDerived, kTwin), folder());
    return runSync(store->listAll());
  }
  // Mirroring starts: the victim moves to a fresh id, the other project is pulled under its own.
  QString whenTheMoveLands() {
    const std::uint64_t before = store->moveCount();
    runSync(store->activateCloud(cloud));
    settle();
    EXPECT_EQ(store->moveCount(), before + 1);
    const auto moves = store->movesSince(before);
    EXPECT_EQ(moves.size(), 1);
    if (moves.isEmpty()) return {};
    EXPECT_EQ(moves[0].oldId, kDerived);
    EXPECT_EQ(moves[0].newName, "Victim upper");
    return moves[0].newId;
  }
};

// What a card or a question does, through the reference it holds.
struct StaleAct {
  const char* act;
  std::function<void(CompositeSaveStorage&, const ProjectRef&)> run;
  const char* message;
};

TEST_F(MovedProjectTest, AnActThroughAReferenceReadBeforeTheMoveDoesNothingAnywhere) {
  const StaleAct acts[] = {
      {"delete", [](CompositeSaveStorage& s, const ProjectRef& r) { runSync(s.remove(r)); },
       "'Victim upper' moved while you were deciding; nothing was deleted."},
      {"remove from account",
       [](CompositeSaveStorage& s, const ProjectRef& r) { runSync(s.removeFromAccount(r)); },
       "'Victim upper' moved while you were deciding; nothing was deleted."},
      {"rename",
       [](CompositeSaveStorage& s, const ProjectRef& r) { runSync(s.rename(r, "Renamed")); },
       "'Victim upper' moved while you were deciding; nothing was renamed."},
      {"duplicate", [](CompositeSaveStorage& s, const ProjectRef& r) { runSync(s.duplicate(r)); },
       "'Victim upper' moved while you were deciding; no copy was made."},
  };
  for (const StaleAct& c : acts) {
    SCOPED_TRACE(c.act);
    // given a card read while the victim was under the derived id
    const auto rows = givenEarlierBuildsReIdOfAnotherProjectsId();
    ASSERT_EQ(rows.size(), 1);
    const ProjectRef card = ProjectRef::of(rows[0]);
    ASSERT_TRUE(card.movesSeen);
    const QString moved = whenTheMoveLands();
    const auto otherRow = cloudRow(kDerived);
    const auto movedRow = cloudRow(moved);
    const QStringList filesBefore = files(folder());
    const QByteArray other = readFile(fileOf(kDerived), folder());
    const QByteArray victim = readFile(fileOf(moved), folder());
    ASSERT_EQ(fileJson(kDerived)["name"], "Other project");
    markRequests();

    // when the act answered afterwards goes through it
    try {
      c.run(*store, card);
      ADD_FAILURE() << "acted";
    } catch (const ProjectMovedError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    settle();

    // then neither project changed, here or at the backend
    EXPECT_EQ(files(folder()), filesBefore);
    EXPECT_EQ(readFile(fileOf(kDerived), folder()), other);
    EXPECT_EQ(readFile(fileOf(moved), folder()), victim);
    EXPECT_EQ(cloudRow(kDerived), otherRow);
    EXPECT_EQ(cloudRow(moved), movedRow);
    EXPECT_EQ(writesOf(kDerived), 0);
    EXPECT_EQ(writesOf(moved), 0);
    EXPECT_TRUE(deletedIds().isEmpty());

    // and a card of a listing made after the move acts as usual on what it showed
    const auto fresh = runSync(store->listAll());
    const auto shown = std::find_if(fresh.begin(), fresh.end(), [](const ProjectMeta& row) {
      return row.projectId == kDerived;
    });
    ASSERT_NE(shown, fresh.end());
    EXPECT_EQ(shown->name, "Other project");
    runSync(store->rename(ProjectRef::of(*shown), "Other renamed"));
    EXPECT_EQ(fileJson(kDerived)["name"], "Other renamed");

    store->deactivateCloud();
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
    backend.fake.clearRows("projects");
  }
}

// A save of the page under the old id that was already written here when the move landed goes
// with the text to the new id; nothing is sent under the old one.
TEST_F(MovedProjectTest, ASaveWrittenBeforeTheMoveGoesWithTheText) {
  givenEarlierBuildsReIdOfAnotherProjectsId();
  const QString edit = version("Victim upper", kDerived, 7);
  runSync(saveText(*store, edit));
  const auto otherRow = cloudRow(kDerived);
  markRequests();

  const QString moved = whenTheMoveLands();

  Json expected = Json::parse(edit.toStdString());
  expected["projectId"] = moved.toStdString();
  EXPECT_EQ(fileJson(moved), expected);
  EXPECT_EQ(cloudRow(moved).value()["body"], expected);
  EXPECT_EQ(cloudRow(kDerived), otherRow);
  EXPECT_EQ(writesOf(kDerived), 0);
  EXPECT_EQ(fileJson(kDerived)["name"], "Other project");
}

// The folder pass never puts a text under the id derived from its own: it gives a fresh id with a
// record of the re-id, which holds the old id's sidecar (taken from under the old id's name, which
// where case is ignored is the derived id's too).
TEST_F(MovedProjectTest, ThePassGivesAFreshIdAndTakesTheOldSidecarIntoTheRecord) {
  const struct {
    const char* what;
    QString file;
    QString oldId;
    bool synced;
  } cases[] = {
      {"upper-case twin, synced", kTwin + ".korvan", kTwin, true},
      {"upper-case twin in a file of another name", "copy.korvan", kTwin, false},
      {"version-5 id, synced", "Legacy.korvan", "Legacy-Panel", true},
  };
  store->deactivateCloud();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray oldSidecar = encodeSidecar(c.oldId, *UtcTime::parse(u"2024-05-01T10:00:00Z"));
    writeDoc(c.file, doc("Panel", c.oldId), folder());
    if (c.synced) writeFile(c.oldId + ".sync", oldSidecar, folder());

    const auto rows = runSync(local->listAll());

    ASSERT_EQ(rows.size(), 1);
    const QString id = rows[0].projectId.value_or(QString());
    EXPECT_TRUE(isRecordId(id));
    EXPECT_NE(id, *derivedProjectId(c.oldId)) << "never the derived id before it is proven";
    QStringList expected{fileOf(id), id + ".sync"};
    expected.sort();
    EXPECT_EQ(files(folder()), expected);
    EXPECT_EQ(fileJson(id)["projectId"], id.toStdString());
    const auto record = parseReIdRecord(readFile(id + ".sync", folder()), id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->oldId, c.oldId);
    EXPECT_TRUE(record->pendingAt(id));
    EXPECT_EQ(record->continued.has_value(), c.synced);
    if (c.synced) {
      EXPECT_EQ(encodeSidecar(*record->continued), oldSidecar);
    }
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
  }
}

// A re-id stopped after any of its file steps is finished by the next pass under the same fresh
// id, with the old sidecar still in its record; nothing is lost or doubled.
TEST_F(MovedProjectTest, APassStoppedAnywhereInAReIdIsFinishedByTheNext) {
  store->deactivateCloud();
  const QByteArray oldSidecar = encodeSidecar(kTwin, *UtcTime::parse(u"2024-05-01T10:00:00Z"));
  // The re-id's file operations: the move, the record (written, then renamed into place), the
  // old sidecar's removal, the rewrite (written, renamed).
  for (int stopAt = 1; stopAt <= 6; ++stopAt) {
    SCOPED_TRACE(stopAt);
    writeDoc(kTwin + ".korvan", doc("Panel", kTwin), folder());
    writeFile(kTwin + ".sync", oldSidecar, folder());
    {
      const FileOperationStop stop(stopAt, FileOperationStop::Until::forGood);
      try {
        runSync(local->listAll());
      } catch (const StorageError&) {
      }
    }
    const auto rows = runSync(local->listAll());
    ASSERT_EQ(rows.size(), 1);
    const QString id = rows[0].projectId.value_or(QString());
    EXPECT_TRUE(isRecordId(id));
    QStringList expected{fileOf(id), id + ".sync"};
    expected.sort();
    EXPECT_EQ(files(folder()), expected);
    const auto record = parseReIdRecord(readFile(id + ".sync", folder()), id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->oldId, kTwin);
    ASSERT_TRUE(record->continued);
    EXPECT_EQ(encodeSidecar(*record->continued), oldSidecar);
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
  }
}

// Mirroring decides: the fresh id's text moves to the derived id only when the row there is
// proven this project (no row, the same text, or the old row with its id changed); otherwise it
// stays a project of its own, and the other project's row and text are left as they are.
TEST_F(MovedProjectTest, OnlyAProvenRowTakesTheTextToTheDerivedId) {
  const QString text = version("Victim upper", kTwin, 42);
  Json asDerived = Json::parse(text.toStdString());
  asDerived["projectId"] = kDerived.toStdString();
  const QString derivedText = QString::fromStdString(asDerived.dump());
  const struct {
    const char* what;
    std::function<void()> backend;
    bool moves;
  } cases[] = {
      {"no row under the derived id", [] {}, true},
      {"the same text there", [&] { otherDeviceUploads(kDerived, derivedText); }, true},
      {"the old row's text there with its id changed",
       [&] {
         otherDeviceUploads(kTwin, text);
         otherDeviceUploads(kDerived, derivedText);
       },
       true},
      {"another project there",
       [&] { otherDeviceUploads(kDerived, doc("Other project", kDerived)); }, false},
      {"another project there, the old row beside it",
       [&] {
         otherDeviceUploads(kTwin, text);
         otherDeviceUploads(kDerived, doc("Other project", kDerived));
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store->deactivateCloud();
    c.backend();
    const auto otherRow = cloudRow(kDerived);
    writeDoc(kTwin + ".korvan", text, folder());
    const auto before = runSync(store->listAll());
    ASSERT_EQ(before.size(), 1);
    const QString fresh = *before[0].projectId;
    const std::uint64_t moves = store->moveCount();
    markRequests();

    runSync(store->activateCloud(cloud));
    runSync(store->list());
    settle();

    EXPECT_TRUE(deletedIds().isEmpty());
    if (c.moves) {
      EXPECT_EQ(store->movesSince(moves),
                (QList<ProjectMove>{{moves + 1, fresh, kDerived, "Victim upper"}}));
      EXPECT_EQ(documentIds(), QStringList{kDerived});
      EXPECT_EQ(fileJson(kDerived), asDerived);
      EXPECT_EQ(cloudRow(kDerived).value()["body"], asDerived);
      EXPECT_EQ(statusOf(kDerived), SyncStatus::cloud);
      EXPECT_FALSE(runSync(store->listWithNotes()).notes.refused.contains("Victim upper"))
          << "the old row is this project";
    } else {
      EXPECT_EQ(store->moveCount(), moves) << "nothing moved";
      EXPECT_EQ(cloudRow(kDerived), otherRow) << "untouched";
      EXPECT_EQ(writesOf(kDerived), 0);
      EXPECT_EQ(fileJson(kDerived)["name"], "Other project");
      EXPECT_EQ(fileJson(fresh)["name"], "Victim upper");
      EXPECT_EQ(cloudRow(fresh).value()["body"], fileJson(fresh));
      EXPECT_FALSE(runSync(local->hasBackupFor(kDerived)));
      if (cloudRow(kTwin)) {
        EXPECT_TRUE(runSync(store->listWithNotes()).notes.refused.contains("Victim upper"))
            << "the old row went elsewhere: it is named";
      }
    }
    store->deactivateCloud();
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
    backend.fake.clearRows("projects");
  }
}

// The proven move stopped after its file step: the next listing finds the document under the
// derived id with the record of the re-id there and settles it; nothing is lost or doubled.
TEST_F(MovedProjectTest, AProvenMoveStoppedAfterItsFileStepIsSettledByTheNextListing) {
  const QString text = version("Victim upper", kTwin, 42);
  store->deactivateCloud();
  writeDoc(kTwin + ".korvan", text, folder());
  runSync(store->listAll());
  {
    // The move and the rewrite go through; the derived id's record and everything after stop.
    // (the move 1, the rewrite 2 and 3, the derived id's record 4 and 5)
    const FileOperationStop stop(4, FileOperationStop::Until::forGood);
    try {
      runSync(store->activateCloud(cloud));
    } catch (const StorageError&) {
    }
  }
  runSync(store->list());
  settle();
  runSync(store->list());
  settle();
  EXPECT_EQ(documentIds(), QStringList{kDerived});
  EXPECT_EQ(fileJson(kDerived)["name"], "Victim upper");
  EXPECT_EQ(cloudIds(), QStringList{kDerived});
  EXPECT_EQ(statusOf(kDerived), SyncStatus::cloud);
}

}  // namespace
}  // namespace korvane::testing
