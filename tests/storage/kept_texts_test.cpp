// No text is dropped without a copy: another device's text that replaced a project's here is
// published to whatever holds the project, and a save through a reference read before it (an
// overwrite through a row listed before it among them) keeps that text, and so does a delete
// through such a row; a restore keeps the text it
// replaces; a restore or a discard deletes only the backup offered and older ones; a backup that
// cannot be read as a project is refused without harm. A name the store gives a project leaves the
// acts through references read before it going on.
#include <QDirIterator>

#include "data/storage/internal/local_store_sync_access.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "engine/errors.h"
#include "storage/composite_store_fixture.h"
#include "support/folder_documents.h"
#include "support/save_text.h"

namespace korvane::testing {
namespace {

class KeptTextsTest : public CompositeStoreTest {
 protected:
  // Whether any file under the partition, the trash included, holds the text (as JSON).
  bool keptHere(const QString& text) const { return anyFileHoldsDocument(folder(), text); }
  // Every file under the partition, the trash included, by its path relative to it.
  QStringList allFiles() const {
    QStringList found;
    QDirIterator it(folder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder()).relativeFilePath(it.next());
    found.sort();
    return found;
  }
  QString localText(const QString& id) const { return readFile(fileOf(id), folder()); }
  QStringList backupsOf(const QString& id) const {
    return QDir(folder()).entryList({id + ".local-backup-*.json"}, QDir::Files, QDir::Name);
  }
  QString backupPath(const QString& id, std::int64_t ms) const {
    return folder() + "/" + project_files::backupName(id, ms);
  }
};

// Another device's text replaces this device's at activation, by the drain's conflict rule and by
// a pull, while a page holds the project as it read it. The replacement is published for the
// project, and the page's save, through the reference it read, keeps the other device's text here
// before its own goes up (the latest direct upload still wins at the backend).
TEST_F(KeptTextsTest, AnotherDevicesTextReplacingAHeldOneIsPublishedAndKeptByTheHoldersSave) {
  struct Case {
    const char* what;
    QString id;
  };
  for (const Case& c : {Case{"drain", "drn"}, Case{"pull", "pul"}, Case{"activation", "act"}}) {
    SCOPED_TRACE(c.what);
    const QString id = c.id;
    ProjectRef held{"Panel", id};
    QString theirs;
    if (c.id == "act") {
      // Synced here once; then edited on both devices while this one was not mirroring.
      store->dispose();
      store = makeStore(nullptr);
      const UtcTime first = otherDeviceUploads(id, version("Panel", id, 1));
      writeDoc(fileOf(id), version("Panel", id, 2), folder());
      writeFile(id + ".sync", encodeSidecar(id, first), folder());
      theirs = version("Panel", id, 3);
      backend.clock.advanceMs(5);
      otherDeviceUploads(id, theirs);
      held.replacedSeen = store->replacedCount();
      runSync(store->activateCloud(cloud));
    } else if (c.id == "drn") {
      save("Panel", id);
      givenQueued("Panel", id, 2);
      held.replacedSeen = store->replacedCount();
      theirs = version("Panel", id, 3);
      backend.clock.advanceMs(5);
      otherDeviceUploads(id, theirs);
      runSync(store->drainIfOnline());
    } else {
      save("Panel", id);
      held.replacedSeen = store->replacedCount();
      theirs = version("Panel", id, 3);
      backend.clock.advanceMs(5);
      otherDeviceUploads(id, theirs);
      runSync(store->list());
    }
    ASSERT_EQ(Json::parse(localText(id).toStdString()), Json::parse(theirs.toStdString()))
        << "the other device's text was taken";
    const auto replaced = store->replacedSince(*held.replacedSeen);
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced[0].projectId, id);

    const QString mine = version("Panel", id, 9);
    runSync(store->save(held, mine));
    settle();

    EXPECT_EQ(localText(id), mine);
    EXPECT_EQ((*cloudRow(id))["body"], Json::parse(mine.toStdString()));
    EXPECT_TRUE(keptHere(theirs)) << "the other device's text is gone from this device";
  }
}

// A save through a reference read after the replacement writes over it as any save does: the
// page saw that text.
TEST_F(KeptTextsTest, ASaveThroughAReferenceReadAfterTheReplacementKeepsNothingMore) {
  save("Panel", "p1");
  otherDeviceUploads("p1", version("Panel", "p1", 3));
  runSync(store->list());
  ProjectRef read{"Panel", QString("p1")};
  read.replacedSeen = store->replacedCount();
  const QStringList before = allFiles();

  runSync(store->save(read, version("Panel", "p1", 4)));

  EXPECT_EQ(allFiles(), before);
}

// An overwrite of a listed project (Save As over a row) saves through a reference made from the
// row: another device's text that replaced the project after the listing began, by a pull or by
// the drain's conflict rule (the listing's own among them), is kept here before the save goes on.
TEST_F(KeptTextsTest, AnOverwriteThroughARowListedBeforeAReplacementKeepsTheOtherDevicesText) {
  enum class When { pullAfter, drainAfter, drainOfTheListing };
  struct Case {
    const char* what;
    QString id;
    When when;
  };
  const auto rowOf = [](const QList<ProjectMeta>& rows, const QString& id) {
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const ProjectMeta& row) { return row.projectId == id; });
    return it == rows.end() ? std::nullopt : std::optional(*it);
  };
  for (const Case& c :
       {Case{"a pull after the listing", "pul", When::pullAfter},
        Case{"the drain after the listing", "drn", When::drainAfter},
        Case{"the listing's own drain, its device rows", "own", When::drainOfTheListing}}) {
    SCOPED_TRACE(c.what);
    const QString id = c.id;
    save("Panel " + id, id);
    const QString theirs = version("Panel " + id, id, 3);
    std::optional<ProjectMeta> row;
    if (c.when == When::drainOfTheListing) {
      givenQueued("Panel " + id, id, 2);
      backend.clock.advanceMs(5);
      otherDeviceUploads(id, theirs);
      QList<ProjectMeta> deviceRows;
      runSync(store->listWithNotes([&](QList<ProjectMeta> rows) { deviceRows = rows; }));
      row = rowOf(deviceRows, id);
    } else {
      row = rowOf(runSync(store->listAll()), id);
      if (c.when == When::drainAfter) givenQueued("Panel " + id, id, 2);
      backend.clock.advanceMs(5);
      otherDeviceUploads(id, theirs);
      if (c.when == When::pullAfter) {
        runSync(store->list());
      } else {
        backend.timers.advance(CompositeSaveStorage::kDebounceMs);  // past the last case's pass
        runSync(store->drainIfOnline());
      }
    }
    ASSERT_TRUE(row);
    ASSERT_EQ(Json::parse(localText(id).toStdString()), Json::parse(theirs.toStdString()))
        << "the other device's text was taken";

    const QString mine = version("Panel " + id, id, 9);
    runSync(store->save(ProjectRef::of(*row), mine));
    settle();

    EXPECT_EQ(localText(id), mine);
    EXPECT_TRUE(keptHere(theirs)) << "the overwrite dropped the other device's text";
  }
}

// A row listed once the replacement was made overwrites it as any save does: no copy more.
TEST_F(KeptTextsTest, AnOverwriteThroughARowListedAfterTheReplacementKeepsNothingMore) {
  save("Panel", "p1");
  otherDeviceUploads("p1", version("Panel", "p1", 3));
  runSync(store->list());
  const QList<ProjectMeta> rows = runSync(store->listAll());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].replacedSeen, store->replacedCount());
  const QStringList before = allFiles();

  runSync(store->save(ProjectRef::of(rows[0]), version("Panel", "p1", 4)));

  EXPECT_EQ(allFiles(), before);
}

// A delete through a row listed before another device's text replaced the project deletes the
// project, its files going to the trash whole: that text, and a backup of this device's text kept
// meanwhile. Through a row listed after, the user saw that text and nothing is kept.
TEST_F(KeptTextsTest,
       ADeleteThroughARowListedBeforeAReplacementKeepsTheOtherDevicesTextInTheTrash) {
  for (const bool listedBefore : {true, false}) {
    SCOPED_TRACE(listedBefore ? "listed before" : "listed after");
    const QString id = listedBefore ? "bef" : "aft";
    save("Panel " + id, id);
    const QString theirs = version("Panel " + id, id, 3);
    std::optional<ProjectMeta> row;
    if (listedBefore) row = runSync(store->listAll()).value(0);
    backend.clock.advanceMs(5);
    otherDeviceUploads(id, theirs);
    runSync(store->list());
    ASSERT_EQ(Json::parse(localText(id).toStdString()), Json::parse(theirs.toStdString()));
    const QString keptMeanwhile = version("Panel " + id, id, 4);
    writeDoc(QFileInfo(backupPath(id, backend.clock.nowMs())).fileName(), keptMeanwhile, folder());
    if (!listedBefore) row = runSync(store->listAll()).value(0);
    ASSERT_EQ(row->projectId, id);

    runSync(store->remove(ProjectRef::of(*row)));
    settle();

    EXPECT_FALSE(QFile::exists(folder() + "/" + fileOf(id)));
    EXPECT_TRUE(waitUntil([&] { return !cloudRow(id); })) << "the delete goes on to the account";
    EXPECT_EQ(keptHere(theirs), listedBefore);
    EXPECT_EQ(keptHere(keptMeanwhile), listedBefore);
    EXPECT_TRUE(backupsOf(id).isEmpty());
  }
}

// A page's save keeps another device's text that a pull brought in over what it read; a later
// overwrite through a row listed before that pull keeps the page's text in turn. The first copy is
// the other device's text's only one (the backend row holds the page's text now): it stays beside
// the second, kept in the same millisecond or later that day.
TEST_F(KeptTextsTest, TwoSavesOverReplacedTextsOnOneDayKeepBothTexts) {
  for (const std::int64_t laterMs : {std::int64_t{0}, std::int64_t{3600 * 1000}}) {
    SCOPED_TRACE(laterMs ? "an hour later" : "in the same millisecond");
    const QString id = laterMs ? "lat" : "now";
    save("Panel " + id, id);
    const auto rows = runSync(store->listAll());
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const ProjectMeta& r) { return r.projectId == id; });
    ASSERT_NE(row, rows.end());
    ProjectRef page{"Panel " + id, id};
    page.replacedSeen = store->replacedCount();
    const QString theirs = version("Panel " + id, id, 3);
    backend.clock.advanceMs(5);
    otherDeviceUploads(id, theirs);
    runSync(store->list());
    ASSERT_EQ(Json::parse(localText(id).toStdString()), Json::parse(theirs.toStdString()));

    const QString pages = version("Panel " + id, id, 4);
    runSync(store->save(page, pages));
    settle();
    backend.clock.advanceMs(laterMs);
    runSync(store->save(ProjectRef::of(*row), version("Panel " + id, id, 5)));
    settle();

    EXPECT_TRUE(keptHere(theirs)) << "the other device's text is gone from this device";
    EXPECT_TRUE(keptHere(pages)) << "the page's text is gone from this device";
  }
}

// A restore keeps the text it replaces, in the plain local store and in the cloud-mirrored one.
TEST_F(KeptTextsTest, ARestoreKeepsTheTextItReplaces) {
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "cloud-mirrored" : "local");
    const QString id = mirrored ? "m1" : "l1";
    SaveStorage& target = mirrored ? static_cast<SaveStorage&>(*store) : *local;
    runSync(saveText(target, version("Panel", id, 1)));
    const QString replaced = version("Panel", id, 5);
    runSync(saveText(target, replaced));
    const QString backup = backupPath(id, backend.clock.nowMs() - 1000);
    writeDoc(QFileInfo(backup).fileName(), version("Panel", id, 2), folder());

    runSync(target.restoreBackup(ProjectRef{"Panel", id}, backup));

    EXPECT_EQ(localText(id), version("Panel", id, 2));
    EXPECT_TRUE(keptHere(replaced)) << "the replaced text is gone";
    EXPECT_FALSE(runSync(target.findNewestBackup(id))) << "the kept text is not offered back";
  }
}

// Restore and Discard answered after a newer backup was kept (activation or the drain kept
// another text meanwhile): the offered backup and older ones go, the newer stays and is offered.
TEST_F(KeptTextsTest, RestoreAndDiscardLeaveABackupNewerThanTheOneOffered) {
  for (const bool restore : {true, false}) {
    for (const bool mirrored : {false, true}) {
      SCOPED_TRACE(std::string(restore ? "restore" : "discard") +
                   (mirrored ? ", cloud-mirrored" : ", local"));
      const QString id = QString(restore ? "r" : "d") + (mirrored ? "m" : "l");
      SaveStorage& target = mirrored ? static_cast<SaveStorage&>(*store) : *local;
      runSync(saveText(target, version("Panel", id, 1)));
      const std::int64_t now = backend.clock.nowMs();
      writeDoc(QFileInfo(backupPath(id, now - 3000)).fileName(), version("Panel", id, 2), folder());
      writeDoc(QFileInfo(backupPath(id, now - 2000)).fileName(), version("Panel", id, 3), folder());
      const auto offered = runSync(target.findNewestBackup(id));
      ASSERT_TRUE(offered);
      // kept while the offer was open
      writeDoc(QFileInfo(backupPath(id, now - 1000)).fileName(), version("Panel", id, 4), folder());

      if (restore) {
        runSync(target.restoreBackup(ProjectRef{"Panel", id}, offered->path));
        EXPECT_EQ(localText(id), version("Panel", id, 3));
      } else {
        runSync(target.discardBackup(ProjectRef{"Panel", id}, offered->path));
        EXPECT_EQ(localText(id), version("Panel", id, 1));
      }

      EXPECT_EQ(backupsOf(id), QStringList{QFileInfo(backupPath(id, now - 1000)).fileName()});
      const auto next = runSync(target.findNewestBackup(id));
      ASSERT_TRUE(next);
      EXPECT_EQ(next->text, version("Panel", id, 4));
    }
  }
}

// A discard names a backup of the project in its folder, as a restore does.
TEST_F(KeptTextsTest, ADiscardTakesOnlyABackupOfTheProject) {
  save("Panel", "p1");
  writeDoc(QFileInfo(backupPath("p2", 5)).fileName(), doc("Board", "p2"), folder());
  writeDoc(QFileInfo(backupPath("p1", 7)).fileName(), doc("Panel", "p1"), folder());
  const QStringList before = files(folder());
  for (const QString& path : {backupPath("p2", 5), tmp_.path() + "/p1.local-backup-9.json"}) {
    EXPECT_THROW(runSync(store->discardBackup(ProjectRef{"Panel", QString("p1")}, path)),
                 ArgumentError);
  }
  EXPECT_EQ(files(folder()), before);
}

// Two backups of a project kept in the same millisecond are two files, the later one the newer.
TEST_F(KeptTextsTest, BackupsKeptInTheSameMillisecondAreNeverOneFile) {
  save("Panel", "p1");
  LocalStoreSyncAccess(*local).writeBackup("p1", version("Panel", "p1", 2));
  LocalStoreSyncAccess(*local).writeBackup("p1", version("Panel", "p1", 3));

  EXPECT_EQ(backupsOf("p1").size(), 2);
  EXPECT_EQ(runSync(store->findNewestBackup("p1"))->text, version("Panel", "p1", 3));
  EXPECT_TRUE(keptHere(version("Panel", "p1", 2)));
}

// A backup replaced by one nested far beyond any project is refused with a message; nothing is
// written, and the program goes on. It bears the id it was written under before it went with its
// text, so a restore would give it this project's id.
TEST_F(KeptTextsTest, ADeeplyNestedBackupIsRefusedWithAMessage) {
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "cloud-mirrored" : "local");
    const QString id = mirrored ? "m1" : "l1";
    SaveStorage& target = mirrored ? static_cast<SaveStorage&>(*store) : *local;
    runSync(saveText(target, version("Panel", id, 1)));
    const QString backup = backupPath(id, backend.clock.nowMs() - 1000);
    constexpr int kDepth = 1'000'000;
    writeFile(QFileInfo(backup).fileName(),
              R"({"name":"Deep","projectId":"moved-from","comps":)" + QByteArray(kDepth, '[') +
                  QByteArray(kDepth, ']') + "}",
              folder());
    const QStringList before = files(folder());

    try {
      runSync(target.restoreBackup(ProjectRef{"Panel", id}, backup));
      ADD_FAILURE() << "restored";
    } catch (const StorageError& e) {
      EXPECT_STREQ(e.what(),
                   "The backup of the project could not be read: it is not a project this "
                   "version can open");
    }
    EXPECT_EQ(files(folder()), before);
    EXPECT_EQ(localText(id), version("Panel", id, 1));
  }
}

// The store numbers a project's name apart from a backend row's ("(2)") and tells its holders as
// a move to the same id: acts through references read before it go on, for the id still names
// that project.
TEST_F(KeptTextsTest, ANameTheStoreGaveLeavesActsThroughEarlierReferencesGoingOn) {
  using Act = std::function<void(CompositeSaveStorage&, const ProjectRef&)>;
  const struct {
    const char* what;
    Act act;
  } acts[] = {
      {"save",
       [](CompositeSaveStorage& s, const ProjectRef& ref) {
         runSync(s.save(ref, version(ref.name + " (2)", *ref.projectId, 8)));
       }},
      {"rename",
       [](CompositeSaveStorage& s, const ProjectRef& ref) { runSync(s.rename(ref, "M")); }},
      {"duplicate",
       [](CompositeSaveStorage& s, const ProjectRef& ref) { runSync(s.duplicate(ref)); }},
      {"delete", [](CompositeSaveStorage& s, const ProjectRef& ref) { runSync(s.remove(ref)); }},
  };
  char letter = 'A';
  for (const auto& act : acts) {
    SCOPED_TRACE(act.what);
    // An older version's upper-case id whose derived id the backend holds for another project
    // of the same name: mirroring keeps the document under an id of its own, numbered apart.
    const QString twin = QString(8, QChar(letter++)) + "-1111-4111-8111-111111111111";
    const QString derived = twin.toLower();
    const QString name = QStringLiteral("Victim ") + act.what;
    store->dispose();
    store = makeStore(nullptr);
    otherDeviceUploads(derived, version(name, derived, 7));
    writeDoc(twin + ".korvan", doc(name, twin), folder());
    const auto rows = runSync(store->listAll());
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const ProjectMeta& r) { return r.name == name; });
    ASSERT_NE(row, rows.end());
    const ProjectRef card = ProjectRef::of(*row);
    const QString id = *card.projectId;
    const std::uint64_t moves = store->moveCount();
    runSync(store->activateCloud(cloud));
    ASSERT_EQ(store->movesSince(moves), (QList<ProjectMove>{{moves + 1, id, id, name + " (2)"}}));

    EXPECT_NO_THROW(act.act(*store, card));
    EXPECT_EQ(moveOfReference(store->movesSince(0), card), std::nullopt);
  }
}

}  // namespace
}  // namespace korvane::testing
