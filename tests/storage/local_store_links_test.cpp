// The store deletes and moves only what it made: links planted in its folders (an unpacked
// archive, a synced Documents folder, another program) never take a deletion to their targets.
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <filesystem>
#include <functional>
#include <map>

#include "core/log.h"
#include "data/storage/internal/local_store_sync_access.h"
#include "data/storage/internal/project_files.h"
#include "engine/errors.h"
#include "storage/local_store_fixture.h"

namespace korvane::testing {
namespace {

namespace fs = std::filesystem;

class LocalStoreLinksTest : public LocalStoreTest {
 protected:
  // A folder of the user's own beside the store's root, holding a file and a subfolder.
  QString precious() const { return tmp_.path() + "/precious"; }
  void givenPreciousFiles() {
    writeFile("taxes.pdf", "numbers", precious());
    writeFile("photo.jpg", "pixels", precious() + "/2019-holidays");
  }
  void expectPreciousFilesUntouched() const {
    EXPECT_EQ(readFile("taxes.pdf", precious()), "numbers");
    EXPECT_EQ(readFile("photo.jpg", precious() + "/2019-holidays"), "pixels");
  }
  static void link(const QString& target, const QString& at) {
    std::error_code ec;
    fs::create_directory_symlink(target.toStdString(), at.toStdString(), ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  QString trash() const { return partition() + "/trash"; }
  static QString oldEntry(const QString& name) {
    return QString::number(kNowMs - 40 * kDayMs) + name;
  }
};

TEST_F(LocalStoreLinksTest, LinksInTheTrashArePurgedAsLinksNeverThroughThem) {
  // given old trash entries that are links (absolute, relative, and one inside a real entry)
  givenPreciousFiles();
  ASSERT_TRUE(QDir().mkpath(trash() + "/" + oldEntry("-real")));
  link(precious(), trash() + "/" + oldEntry("-absolute"));
  link("../../../../precious", trash() + "/" + oldEntry("-relative"));
  ASSERT_TRUE(QFileInfo(trash() + "/" + oldEntry("-relative") + "/taxes.pdf").isFile());
  link(precious(), trash() + "/" + oldEntry("-real") + "/inside");
  link(precious() + "/taxes.pdf", trash() + "/" + oldEntry("-to-a-file"));
  for (const char* entry : {"-real", "-absolute", "-relative", "-to-a-file"}) {
    setModified(trash() + "/" + oldEntry(entry), kNowMs - 40 * kDayMs);
  }

  // when a store starts
  makeStore();

  // then every old entry is gone, and so are the links, but not what they pointed at
  EXPECT_TRUE(
      QDir(trash()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
  expectPreciousFilesUntouched();
}

TEST_F(LocalStoreLinksTest, ALinkedTrashIsNeitherPurgedNorMovedInto) {
  // given a trash folder that is a link to the user's folder, whose names look like old entries
  givenPreciousFiles();
  writeDoc("p1.korvan", doc("Panel", "p1"));
  link(precious(), trash());

  // when a store starts and sync moves a project to the trash
  makeStore();
  EXPECT_THROW(runSync(LocalStoreSyncAccess(store()).moveToTrashById("p1")), StorageError);

  // then nothing in the target moved or went, and the project stays where it was
  expectPreciousFilesUntouched();
  EXPECT_EQ(QDir(precious()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"2019-holidays", "taxes.pdf"}));
  EXPECT_TRUE(exists("p1.korvan"));
}

// The log says which folder without the user's name that a full path carries.
TEST_F(LocalStoreLinksTest, TheLogNamesALinkedFolderRelativeToTheProgramsFolder) {
  givenPreciousFiles();
  writeDoc("p1.korvan", doc("Panel", "p1"));
  link(precious(), trash());
  LogCapture log;

  makeStore();
  EXPECT_THROW(runSync(LocalStoreSyncAccess(store()).moveToTrashById("p1")), StorageError);

  EXPECT_TRUE(log.contains("it is not purged: projects/_guest/trash"))
      << log.lines().join('\n').toStdString();
  EXPECT_TRUE(log.contains("nothing is moved through it: projects/_guest/trash"));
  EXPECT_FALSE(log.contains(tmp_.path()));
}

TEST_F(LocalStoreLinksTest, ALinkedPartitionFolderIsNotCleanedMovedFromOrWipedThrough) {
  // given a partition folder that is a link, holding what looks like an old backup and a project
  givenPreciousFiles();
  writeDoc(backupName("p1", 1000), doc("Panel before", "p1"), precious());
  writeDoc("p1.korvan", doc("Panel", "p1"), precious());
  ASSERT_TRUE(QDir().mkpath(root()));
  link(precious(), partition("user-1"));

  // when its store starts, sync trashes the project, and the account is deleted
  auto userStore = makeStore("user-1");
  EXPECT_THROW(runSync(LocalStoreSyncAccess(*userStore).moveToTrashById("p1")), StorageError);
  runSync(LocalSaveStorage::deletePartitionFor("user-1", root()));

  // then only the link went
  EXPECT_FALSE(QFileInfo::exists(partition("user-1")) ||
               QFileInfo(partition("user-1")).isSymLink());
  expectPreciousFilesUntouched();
  EXPECT_TRUE(exists(backupName("p1", 1000), precious()));
  EXPECT_TRUE(exists("p1.korvan", precious()));
}

TEST_F(LocalStoreLinksTest, DeletingAPartitionNeverWalksThroughALinkInside) {
  givenPreciousFiles();
  writeDoc("a.korvan", doc("A", "a"), partition("user-1"));
  ASSERT_TRUE(QDir().mkpath(partition("user-1") + "/trash/5-x"));
  link(precious(), partition("user-1") + "/trash/5-x/deep");
  link("../../../precious", partition("user-1") + "/relative");

  runSync(LocalSaveStorage::deletePartitionFor("user-1", root()));

  EXPECT_FALSE(QFileInfo::exists(partition("user-1")));
  expectPreciousFilesUntouched();
}

// The documents are owner-only; so are the folders that hold them.
// A document or an old backup that is a link to the user's own files is deleted as a link: by
// id, by name and by the backup clean-up alike, the files it pointed at stay.
TEST_F(LocalStoreLinksTest, ALinkedDocumentOrBackupIsDeletedAsALink) {
  // given the user's own projects outside the store, and links to them planted in the partition
  givenPreciousFiles();
  writeDoc("linked-1.korvan", doc("By id", "linked-1"), precious());
  writeDoc("by-name.korvan", doc("By name", "linked-2"), precious());
  ASSERT_TRUE(QDir().mkpath(partition()));
  std::error_code ec;
  for (const char* name : {"linked-1.korvan", "by-name.korvan"}) {
    fs::create_symlink((precious() + "/" + name).toStdString(),
                       (partition() + "/" + name).toStdString(), ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  const QString backup = backupName("linked-3", kNowMs - 40 * kDayMs);
  fs::create_symlink((precious() + "/taxes.pdf").toStdString(),
                     (partition() + "/" + backup).toStdString(), ec);
  ASSERT_FALSE(ec) << ec.message();
  setModified(partition() + "/" + backup, kNowMs - 40 * kDayMs);

  // when the store starts (its clean-up runs) and both documents are deleted
  runSync(store().remove(ProjectRef::byId("linked-1")));
  // (a link out of its own "<id>.korvan" is no project: never acted on, even to delete it)
  EXPECT_THROW(runSync(store().remove("By name")), ArgumentError);

  // then the links in form are gone and every target stays whole
  for (const QString& name : {QStringLiteral("linked-1.korvan"), backup}) {
    EXPECT_FALSE(QFileInfo(partition() + "/" + name).isSymLink()) << name.toStdString();
  }
  EXPECT_TRUE(QFileInfo(partition() + "/by-name.korvan").isSymLink());
  expectPreciousFilesUntouched();
  EXPECT_EQ(readFile("linked-1.korvan", precious()), doc("By id", "linked-1").toUtf8());
  EXPECT_EQ(readFile("by-name.korvan", precious()), doc("By name", "linked-2").toUtf8());
}

TEST_F(LocalStoreLinksTest, ABackupPlantedAsALinkIsNeverOfferedAsAnEarlierVersion) {
  // given a real backup and a newer one planted as a link to a document outside the store
  writeDoc("p1.korvan", doc("Panel", "p1"));
  writeDoc(backupName("p1", kNowMs - 2 * kDayMs), doc("Panel", "p1", "2026-02-01T00:00:00.000Z"));
  writeDoc("outside.korvan", doc("Outside", "p1"), precious());
  std::error_code ec;
  fs::create_symlink((precious() + "/outside.korvan").toStdString(),
                     (partition() + "/" + backupName("p1", kNowMs - kDayMs)).toStdString(), ec);
  ASSERT_FALSE(ec) << ec.message();

  // then the offer is the real backup, and a link alone is no backup at all
  const auto offered = runSync(store().findNewestBackup("p1"));
  ASSERT_TRUE(offered);
  EXPECT_EQ(Json::parse(offered->text.toStdString())["name"], "Panel");
  QFile::remove(partition() + "/" + backupName("p1", kNowMs - 2 * kDayMs));
  EXPECT_FALSE(runSync(store().findNewestBackup("p1")));
  EXPECT_FALSE(runSync(store().hasBackupFor("p1")));
  EXPECT_EQ(readFile("outside.korvan", precious()), doc("Outside", "p1").toUtf8());
}

// A sync record planted as a link is removed as a link: the sync's own delete takes only the
// link, and the clean-up of a re-id'd project's old record leaves a link alone.
TEST_F(LocalStoreLinksTest, ALinkedSyncRecordIsNeverDeletedThroughTheLink) {
  // given sync records that are links to the user's own files: one of a project in form, one
  // under an old id whose project now bears its lower-case form
  givenPreciousFiles();
  const QString oldId = "EEEEEEEE-5555-4555-8555-555555555555";
  writeDoc(oldId.toLower() + ".korvan", doc("Upper panel", oldId.toLower()));
  writeDoc("p1.korvan", doc("Panel", "p1"));
  std::error_code ec;
  for (const QString& id : {QStringLiteral("p1"), oldId}) {
    fs::create_symlink((precious() + "/taxes.pdf").toStdString(),
                       (partition() + "/" + project_files::sidecarName(id)).toStdString(), ec);
    ASSERT_FALSE(ec) << ec.message();
  }

  // when both are deleted as the sync deletes them
  LocalStoreSyncAccess(store()).deleteSidecar("p1");
  LocalStoreSyncAccess(store()).deleteRetiredSidecar(
      oldId, runSync(LocalStoreSyncAccess(store()).readSidecarsOffThread()));

  // then the first link went, the second stayed, and the file they point at is whole
  EXPECT_FALSE(QFileInfo(partition() + "/" + project_files::sidecarName("p1")).isSymLink());
  EXPECT_TRUE(QFileInfo(partition() + "/" + project_files::sidecarName(oldId)).isSymLink());
  expectPreciousFilesUntouched();
}

// A sync record planted as a link records whatever it points at: it is not read, however
// well-formed its target.
TEST_F(LocalStoreLinksTest, ASyncRecordPlantedAsALinkIsNotRead) {
  givenPreciousFiles();
  writeDoc("p1.korvan", doc("Panel", "p1"));
  const QByteArray record = R"({"projectId":"p1","serverUpdatedAt":"2026-01-01T00:00:00Z"})";
  writeFile("record.json", record, precious());
  std::error_code ec;
  fs::create_symlink((precious() + "/record.json").toStdString(),
                     (partition() + "/" + project_files::sidecarName("p1")).toStdString(), ec);
  ASSERT_FALSE(ec) << ec.message();

  EXPECT_FALSE(LocalStoreSyncAccess(store()).readSidecar("p1"));
  QFile::remove(partition() + "/" + project_files::sidecarName("p1"));
  writeFile(project_files::sidecarName("p1"), record);
  EXPECT_EQ(LocalStoreSyncAccess(store()).readSidecar("p1"), record) << "a regular one is";
}

// Every read of a sync record keeps one rule, one at a time or all from one listing: a regular
// file, no link, within the cap, under its exact name.
TEST_F(LocalStoreLinksTest, ASyncRecordIsReadOnlyAsARegularFileUnderItsExactName) {
  givenPreciousFiles();
  const QByteArray record = R"({"projectId":"x","serverUpdatedAt":"2026-01-01T00:00:00Z"})";
  const QString upperOld = "AAAAAAAA-1111-4222-8333-444444444444";  // an older version's id
  const auto at = [&](const QString& id) {
    return partition() + "/" + project_files::sidecarName(id);
  };
  struct Case {
    const char* what;
    QString id;
    std::function<void(const QString& path)> plant;
    bool read;
  };
  const Case cases[] = {
      {"a regular file", "r1",
       [&](const QString& p) { writeFile(QFileInfo(p).fileName(), record); }, true},
      {"an older version's id outside the rule", upperOld,
       [&](const QString& p) { writeFile(QFileInfo(p).fileName(), record); }, true},
      {"a link to a well-formed record", "r2",
       [&](const QString& p) {
         writeFile("record.json", record, precious());
         std::error_code ec;
         fs::create_symlink((precious() + "/record.json").toStdString(), p.toStdString(), ec);
       },
       false},
      {"a FIFO, which must not block", "r3",
       [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }, false},
      {"a folder", "r4", [](const QString& p) { QDir().mkpath(p); }, false},
      {"larger than the cap", "r5",
       [&](const QString& p) { writeFile(QFileInfo(p).fileName(), QByteArray(5 * 1024, ' ')); },
       false},
  };
  for (const Case& c : cases) c.plant(at(c.id));

  const QHash<QString, QByteArray> all =
      runSync(LocalStoreSyncAccess(store()).readSidecarsOffThread());
  for (const Case& c : cases) {
    EXPECT_EQ(LocalStoreSyncAccess(store()).readSidecar(c.id).has_value(), c.read) << c.what;
    EXPECT_EQ(all.contains(c.id), c.read) << c.what << ", from the listing";
  }
  // another spelling of a listed name, and a name that is no single path component
  EXPECT_FALSE(LocalStoreSyncAccess(store()).readSidecar("R1"));
  EXPECT_FALSE(LocalStoreSyncAccess(store()).readSidecar(upperOld.toLower()));
  EXPECT_FALSE(LocalStoreSyncAccess(store()).readSidecar("../_guest/r1"));
  EXPECT_EQ(all.size(), 2);
}

// A store failure reaches the user's toast: it names the project or the folder by its role,
// never a path (which holds the home folder and the account's user id), not even a relative one.
TEST_F(LocalStoreLinksTest, StoreErrorsShowNoPath) {
  const auto message = [](const std::function<void()>& run) {
    try {
      run();
    } catch (const StorageError& e) {
      return QString::fromUtf8(e.what());
    }
    return QStringLiteral("no error");
  };
  auto userStore = makeStore("user-1");
  writeDoc("p1.korvan", doc("Panel", "p1"), partition("user-1"));
  ASSERT_TRUE(QDir().mkpath(partition("user-1") + "/" + project_files::sidecarName("p1") + "/x"));
  link(precious(), partition("user-1") + "/trash");
  const struct {
    const char* what;
    std::function<void()> run;
    const char* says;
  } cases[] = {
      {"a sync record that cannot be deleted",
       [&] { runSync(userStore->remove(ProjectRef::byId("p1"))); },
       "The project \"Panel\" could not be deleted in full: its sync record stays"},
      {"a trash that is a link",
       [&] { LocalStoreSyncAccess(*userStore).keepInTrash("p2", "text"); },
       "The trash folder is a link, so nothing is moved through it"},
      {"a partition folder that is a link",
       [&] {
         link(precious(), partition("user-2"));
         runSync(makeStore("user-2")->listWithNotes());
       },
       "The projects folder is a link, so the program does not use it"},
      {"a partition folder that cannot be created",
       [&] {
         writeFile("user-3", "a file in its place", root());
         runSync(makeStore("user-3")->listWithNotes());
       },
       "The projects folder could not be created: a file stands where a folder should be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString shown = message(c.run);
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.says))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u'/') || shown.contains(u'\\') || shown.contains("user-"))
        << shown.toStdString();
  }
}

// A link in place of one of the program's own folders (the folder above the root, the root, the
// partition) leads outside them: no operation of the store reads, writes, moves or deletes
// through it, whichever level it is at.
TEST_F(LocalStoreLinksTest, NoOperationActsThroughALinkInPlaceOfTheProgramsFolders) {
  // Every file under a folder, by its path below it, with its bytes.
  const auto snapshot = [](const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
  };
  const QString oldId = "EEEEEEEE-5555-4555-8555-555555555555";
  const QString korvan = QFileInfo(root()).path();
  struct Level {
    const char* label;
    QString linkAt;
    QString partitionInside;  // below the link's target
  };
  const Level levels[] = {
      {"the folder above the root", korvan, "projects/user-1"},
      {"the root", root(), "user-1"},
      {"the partition", partition("user-1"), ""},
  };
  for (const Level& level : levels) {
    SCOPED_TRACE(level.label);
    ASSERT_TRUE(QDir(korvan).removeRecursively());
    ASSERT_TRUE(QDir(precious()).removeRecursively());
    // given the user's own folder, laid out as a partition would be, with loose files above it
    givenPreciousFiles();
    const QString inside =
        level.partitionInside.isEmpty() ? precious() : precious() + "/" + level.partitionInside;
    writeDoc("p1.korvan", doc("Panel", "p1"), inside);
    writeFile("p1.sync", R"({"projectId":"p1","serverUpdatedAt":"2026-01-01T00:00:00Z"})", inside);
    writeDoc(backupName("p1", kNowMs - kDayMs), doc("Panel before", "p1"), inside);
    writeDoc(backupName("p1", kNowMs - 40 * kDayMs), doc("Panel long ago", "p1"), inside);
    writeFile(project_files::sidecarName(oldId), "{}", inside);
    writeDoc(oldId + ".korvan", doc("Upper", oldId), inside);
    if (QFileInfo(inside).path() != precious()) {
      writeDoc("loose.korvan", doc("Loose", "loose"), QFileInfo(inside).path());
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(level.linkAt).path()));
    link(precious(), level.linkAt);
    const auto before = snapshot(precious());

    // when every operation of the store is tried, by id and by name
    auto userStore = makeStore("user-1");
    EXPECT_THROW(runSync(userStore->listWithNotes()), StorageError);
    EXPECT_THROW(runSync(userStore->load(ProjectRef::byId("p1"))), StorageError);
    EXPECT_THROW(runSync(userStore->remove(ProjectRef::byId("p1"))), StorageError);
    EXPECT_THROW(runSync(userStore->remove("Panel")), StorageError);
    EXPECT_THROW(runSync(userStore->rename(ProjectRef::byId("p1"), "Renamed")), StorageError);
    EXPECT_THROW(runSync(userStore->duplicate(ProjectRef::byId("p1"))), StorageError);
    EXPECT_THROW(
        runSync(
            LocalStoreSyncAccess(*userStore).write(doc("Panel", "p1", "2026-03-01T00:00:00.000Z"))),
        StorageError);
    EXPECT_THROW(runSync(LocalStoreSyncAccess(*userStore).moveToTrashById("p1")), StorageError);
    EXPECT_THROW(LocalStoreSyncAccess(*userStore).deleteSidecar("p1"), StorageError);
    EXPECT_THROW(LocalStoreSyncAccess(*userStore).deleteRetiredSidecar(oldId, {{oldId, "{}"}}),
                 StorageError);
    EXPECT_THROW(LocalStoreSyncAccess(*userStore).writeBackup("p1", "text"), StorageError);
    runSync(userStore->deleteBackupsFor("p1"));
    const QString offered = inside + "/" + backupName("p1", kNowMs - kDayMs);
    EXPECT_ANY_THROW(
        runSync(userStore->discardBackup(ProjectRef{"Panel", QString("p1")}, offered)));
    EXPECT_ANY_THROW(
        runSync(userStore->restoreBackup(ProjectRef{"Panel", QString("p1")}, offered)));
    EXPECT_FALSE(runSync(userStore->findNewestBackup("p1")));
    EXPECT_FALSE(runSync(userStore->hasBackupFor("p1")));
    EXPECT_THROW(runSync(LocalSaveStorage::migrateToPartition(root(), "user-1", &clock_)),
                 StorageError);

    // then nothing outside changed, appeared or went
    EXPECT_EQ(snapshot(precious()), before);
    EXPECT_TRUE(QFileInfo(level.linkAt).isSymLink());
    QFile::remove(level.linkAt);
  }
  ASSERT_TRUE(QDir().mkpath(partition()));  // the fixture's own check looks there
}

TEST_F(LocalStoreLinksTest, TheStoreCreatesItsFoldersOwnerOnly) {
  const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther;
  auto userStore = makeStore("user-1");
  writeDoc("p1.korvan", doc("Panel", "p1"));
  runSync(LocalStoreSyncAccess(store()).moveToTrashById("p1"));
  for (const QString& folder : {tmp_.path() + "/korvan", root(), partition("user-1"), trash(),
                                trash() + "/" + QString::number(kNowMs) + "-p1"}) {
    EXPECT_EQ(QFileInfo(folder).permissions() & (ownerOnly | others), ownerOnly)
        << folder.toStdString();
  }
}

// A home upgraded from a version that made them 0755: the next start narrows them, and leaves
// the user's folder the link points at as it was.
TEST_F(LocalStoreLinksTest, AnUpgradedHomeIsNarrowedToOwnerOnlyWithoutFollowingLinks) {
  const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  const auto wide =
      ownerOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
  givenPreciousFiles();
  const QStringList ours = {tmp_.path() + "/korvan", root(), partition(), trash(),
                            partition("user-1")};
  for (const QString& folder : ours) ASSERT_TRUE(QDir().mkpath(folder));
  link(precious(), partition("user-1") + "/trash");
  for (const QString& folder : ours + QStringList{precious()}) {
    ASSERT_TRUE(QFile::setPermissions(folder, wide));
  }

  const auto homeBefore = QFileInfo(tmp_.path()).permissions();

  EXPECT_EQ(LocalSaveStorage::narrowFolderModes(root()), 5);

  for (const QString& folder : ours) {
    EXPECT_EQ(QFileInfo(folder).permissions() & wide, ownerOnly) << folder.toStdString();
  }
  EXPECT_EQ(QFileInfo(precious()).permissions() & wide, wide);
  EXPECT_EQ(QFileInfo(tmp_.path()).permissions(), homeBefore) << "above the program's folders";
  expectPreciousFilesUntouched();
}

TEST_F(LocalStoreLinksTest, AnsweringAnOfferDeletesAnOlderBackupPlantedAsALinkNeverItsTarget) {
  for (const bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "restore" : "discard");
    ASSERT_TRUE(QDir(partition()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(partition()));
    // given the project, the backup offered, and an older "backup" that links to the user's file
    givenPreciousFiles();
    writeDoc("p1.korvan", doc("Panel", "p1"));
    const QString offered = backupName("p1", kNowMs - kDayMs);
    writeDoc(offered, doc("Panel before", "p1"));
    const QString planted = backupName("p1", kNowMs - 2 * kDayMs);
    std::error_code ec;
    fs::create_symlink((precious() + "/taxes.pdf").toStdString(),
                       (partition() + "/" + planted).toStdString(), ec);
    ASSERT_FALSE(ec) << ec.message();

    // when the offer is answered
    const ProjectRef project{"Panel", QString("p1")};
    const QString path = partition() + "/" + offered;
    if (restore) {
      runSync(store().restoreBackup(project, path));
    } else {
      runSync(store().discardBackup(project, path));
    }

    // then the link went as a link, and the file it led to is whole
    EXPECT_FALSE(QFileInfo(partition() + "/" + planted).isSymLink());
    EXPECT_FALSE(exists(offered));
    expectPreciousFilesUntouched();
  }
}

// A trash entry's name of this very millisecond planted as a link to the user's folder: the
// project's files and a kept text go to an entry of their own, never through the link.
TEST_F(LocalStoreLinksTest, ATrashEntryNamePlantedAsALinkIsPassedByNeverFollowed) {
  givenPreciousFiles();
  writeDoc("p1.korvan", doc("Panel", "p1"));
  ASSERT_TRUE(QDir().mkpath(trash()));
  const QString planted = trash() + "/" + project_files::trashEntryName(kNowMs, "p1");
  link(precious(), planted);

  LocalStoreSyncAccess(store()).keepReplacedInTrash("p1", doc("Panel kept", "p1"));
  runSync(LocalStoreSyncAccess(store()).moveToTrashById("p1"));

  EXPECT_TRUE(QFileInfo(planted).isSymLink());
  EXPECT_FALSE(exists("p1.korvan"));
  QStringList entries = QDir(trash()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  entries.removeAll(QFileInfo(planted).fileName());
  EXPECT_EQ(entries.size(), 2) << entries.join(", ").toStdString();
  EXPECT_EQ(QDir(precious()).entryList(QDir::Files), QStringList{"taxes.pdf"});
  expectPreciousFilesUntouched();
}

}  // namespace
}  // namespace korvane::testing
