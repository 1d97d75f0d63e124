// Conflict backups of a partition and the maintenance of the folder tree.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThreadPool>

#include "data/storage/internal/local_store_sync_access.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "engine/errors.h"
#include "local_store_fixture.h"

namespace korvane::testing {
namespace {

// ---- conflict backups -------------------------------------------------------------------------

TEST_F(LocalStoreTest, ABackupIsOfferedForSevenDaysToTheMillisecond) {
  const std::int64_t cutoff = kNowMs - 7 * kDayMs;
  writeDoc(backupName("p1", cutoff), doc("At cutoff", "p1"));
  writeDoc(backupName("p2", cutoff - 1), doc("Just older", "p2"));

  const auto offered = runSync(store().findNewestBackup("p1"));
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->path, partition() + "/" + backupName("p1", cutoff));
  EXPECT_EQ(offered->text, doc("At cutoff", "p1")) << "the text as written";

  EXPECT_EQ(runSync(store().findNewestBackup("p2")), std::nullopt);
  EXPECT_TRUE(runSync(store().hasBackupFor("p2"))) << "too old to offer, still there";
  EXPECT_FALSE(runSync(store().hasBackupFor("p3")));
}

TEST_F(LocalStoreTest, TheNewestBackupIsOfferedOrNothing) {
  writeDoc(backupName("p1", kNowMs - 3000), doc("Oldest", "p1"));
  writeDoc(backupName("p1", kNowMs - 1000), doc("Newest", "p1"));
  writeDoc(backupName("p1", kNowMs - 2000), doc("Middle", "p1"));
  writeDoc(backupName("xp1", kNowMs), doc("Another project", "xp1"));
  writeDoc("p1.local-backup-99999999999999.json.tmp", doc("Not a backup", "p1"));
  const auto offered = runSync(store().findNewestBackup("p1"));
  ASSERT_TRUE(offered);
  EXPECT_EQ(Json::parse(offered->text.toStdString())["name"], "Newest");
  QFile::remove(partition() + "/p1.local-backup-99999999999999.json.tmp");

  // When the newest does not decode, the older ones are not tried.
  writeFile(backupName("p1", kNowMs - 500), "{ broken");
  EXPECT_EQ(runSync(store().findNewestBackup("p1")), std::nullopt);
  writeFile(backupName("p1", kNowMs - 500), "[1]");
  EXPECT_EQ(runSync(store().findNewestBackup("p1")), std::nullopt);
}

TEST_F(LocalStoreTest, AnIdIsMatchedLiterallyNotAsAPattern) {
  writeDoc(backupName("p1x", kNowMs), doc("Other", "p1x"));
  EXPECT_EQ(runSync(store().findNewestBackup("p.x")), std::nullopt);
  EXPECT_EQ(runSync(store().findNewestBackup("p1")), std::nullopt);
  EXPECT_FALSE(runSync(store().hasBackupFor("p.x")));
}

TEST_F(LocalStoreTest, ABackupNameWithoutDigitsCountsButIsNeverOfferedOrPurged) {
  // given backups whose time is not a number, or too long for 64 bits
  writeDoc("p1.local-backup-abc.json", doc("Letters", "p1"));
  writeDoc("p2.local-backup-99999999999999999999.json", doc("Huge", "p2"));
  writeDoc(backupName("p3", kNowMs - 15 * kDayMs), doc("Old", "p3"));
  for (const QString& name : files()) setModified(partition() + "/" + name, kNowMs - 15 * kDayMs);
  // when a store is created, its clean-up runs
  auto fresh = makeStore();
  // then
  EXPECT_EQ(files(),
            (QStringList{"p1.local-backup-abc.json", "p2.local-backup-99999999999999999999.json"}));
  EXPECT_TRUE(runSync(fresh->hasBackupFor("p1")));
  EXPECT_EQ(runSync(fresh->findNewestBackup("p1")), std::nullopt);
  // Digits beyond 64 bits read as time 0 when offering: far too old.
  EXPECT_EQ(runSync(fresh->findNewestBackup("p2")), std::nullopt);
  runSync(fresh->deleteBackupsFor("p1"));
  EXPECT_EQ(files(), QStringList{"p2.local-backup-99999999999999999999.json"});
}

TEST_F(LocalStoreTest, TheCleanUpPurgesBackupsOlderThanFourteenDaysWithoutTheCreatorWaiting) {
  // given backups of several projects and ages, each written at the time in its name
  const std::int64_t cutoff = kNowMs - 14 * kDayMs;
  for (const auto& [id, ms] : {std::pair("a", kNowMs - 15 * kDayMs), std::pair("b", cutoff - 1),
                               std::pair("b", cutoff), std::pair("c", kNowMs - 13 * kDayMs)}) {
    writeDoc(backupName(id, ms), "{}");
    setModified(partition() + "/" + backupName(id, ms), ms);
  }
  writeDoc("a.korvan", doc("A", "a"));
  // when a store is created
  LocalSaveStorage fresh(std::nullopt, LocalStoreOptions{root(), &clock_});
  // then nothing is gone yet: the purge runs after the creator returned
  EXPECT_EQ(files().size(), 5);
  QCoreApplication::processEvents();
  QThreadPool::globalInstance()->waitForDone();  // it runs on the pool
  EXPECT_EQ(files(), (QStringList{"a.korvan", backupName("b", cutoff),
                                  backupName("c", kNowMs - 13 * kDayMs)}));
}

TEST_F(LocalStoreTest, ATrashedProjectIsKeptThirtyDaysThenPurged) {
  // given a project with a backup, moved to the trash now
  writeDoc("p1.korvan", doc("Panel", "p1"));
  writeDoc(backupName("p1", kNowMs - 1000), doc("Panel before", "p1"));
  writeDoc("p2.korvan", doc("Other", "p2"));
  runSync(LocalStoreSyncAccess(store()).moveToTrashById("p1"));
  const QString entry = store().trashDir() + "/" + QString::number(kNowMs) + "-p1";
  setModified(entry, kNowMs);  // as the store's clock has it
  EXPECT_EQ(files(entry), (QStringList{"p1.korvan", backupName("p1", kNowMs - 1000)}));
  EXPECT_EQ(files(), QStringList{"p2.korvan"});
  EXPECT_EQ(runSync(store().list()).size(), 1) << "nothing is listed from the trash";
  // and a folder there that is no trash entry
  ASSERT_TRUE(QDir().mkpath(store().trashDir() + "/kept by hand"));

  // when stores start 30 days later, then a moment after that
  clock_.setNowUs(kNowUs + LocalSaveStorage::kTrashKeepMs * 1000);
  makeStore();
  EXPECT_TRUE(QFileInfo(entry).isDir()) << "purged on its last day";
  clock_.setNowUs(kNowUs + (LocalSaveStorage::kTrashKeepMs + 1) * 1000);
  makeStore();

  // then the entry is gone, and the rest stays
  EXPECT_FALSE(QFileInfo::exists(entry));
  EXPECT_TRUE(QFileInfo(store().trashDir() + "/kept by hand").isDir());
  EXPECT_EQ(files(), QStringList{"p2.korvan"});
}

// Entries of one project made in the same millisecond (a kept text, then the project's files
// moved there, then a second move of a new file) each take a name of their own: nothing one keeps
// is replaced by the next.
TEST_F(LocalStoreTest, TrashEntriesOfOneMillisecondNeverReplaceOneAnother) {
  LocalStoreSyncAccess(store()).keepReplacedInTrash("p1", doc("Kept first", "p1"));
  writeDoc("p1.korvan", doc("Panel", "p1"));
  writeDoc(backupName("p1", kNowMs), doc("Panel offline", "p1"));
  runSync(LocalStoreSyncAccess(store()).moveToTrashById("p1", doc("Panel queued", "p1")));
  writeDoc("p1.korvan", doc("Panel again", "p1"));
  runSync(LocalStoreSyncAccess(store()).moveToTrashById("p1"));

  QStringList texts;
  QDirIterator it(store().trashDir(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    texts << QString::fromStdString(Json::parse(file.readAll().toStdString())["name"]);
  }
  texts.sort();
  EXPECT_EQ(texts,
            (QStringList{"Kept first", "Panel", "Panel again", "Panel offline", "Panel queued"}));
  EXPECT_EQ(QDir(store().trashDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

// A replaced text this device last synced is kept in the trash once per UTC day, the newest
// three days of a project; a project deleted by sync keeps every entry, whatever the cap.
TEST_F(LocalStoreTest, KeptTextsAreCappedPerDayAndProjectButDeletedProjectsNever) {
  const auto at = [&](std::int64_t day, int hour) {
    clock_.setNowUs((kNowMs / kDayMs + day) * kDayMs * 1000 + hour * 3600'000'000LL);
    return (kNowMs / kDayMs + day) * kDayMs + hour * 3600'000LL;
  };
  const auto entries = [&] {
    QStringList names = QDir(store().trashDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    names.sort();
    return names;
  };
  // given a project deleted by sync (two entries) and another project's kept text
  writeDoc("p1.korvan", doc("Panel", "p1"));
  const std::int64_t deleted = at(-1, 1);
  runSync(LocalStoreSyncAccess(store()).moveToTrashById("p1", doc("Panel queued", "p1")));
  LocalStoreSyncAccess(store()).keepInTrash("p2", doc("Other", "p2"));
  const std::int64_t other = deleted;
  // when p1's replaced texts are kept twice on day 0 and once on each of days 1 to 3
  const struct {
    std::int64_t day;
    int hour;
  } keeps[] = {{0, 1}, {0, 23}, {1, 5}, {2, 5}, {3, 5}};
  std::vector<std::int64_t> times;
  for (const auto& k : keeps) {
    times.push_back(at(k.day, k.hour));
    LocalStoreSyncAccess(store()).keepInTrash(
        "p1", QStringLiteral("text of day %1 hour %2").arg(k.day).arg(k.hour));
  }
  // then the newest three days stay, the deleted project's and the other project's entries too
  using project_files::keptEntryName;
  using project_files::trashEntryName;
  QStringList expected{trashEntryName(deleted, "p1"), keptEntryName(other, "p2"),
                       keptEntryName(times[2], "p1"), keptEntryName(times[3], "p1"),
                       keptEntryName(times[4], "p1")};
  expected.sort();
  EXPECT_EQ(entries(), expected);
  const QString newest = store().trashDir() + "/" + keptEntryName(times[4], "p1");
  EXPECT_EQ(readFile(backupName("p1", times[4]), newest), "text of day 3 hour 5");
  EXPECT_EQ(files(store().trashDir() + "/" + trashEntryName(deleted, "p1")),
            (QStringList{"p1.korvan", backupName("p1", deleted)}));
  // and on one day only the latest copy stays
  at(4, 1);
  LocalStoreSyncAccess(store()).keepInTrash("p1", "early");
  const std::int64_t late = at(4, 2);
  LocalStoreSyncAccess(store()).keepInTrash("p1", "late");
  EXPECT_FALSE(entries().contains(keptEntryName(times[2], "p1")));
  EXPECT_EQ(entries().filter(".kept").filter("-p1").size(), 3);
  EXPECT_TRUE(entries().contains(keptEntryName(late, "p1")));
}

// A name written while the clock was wrong (1970), or a file copied in with an old time, alone
// never gets a recent entry purged: the time in the name and the entry's own must both be old.
TEST_F(LocalStoreTest, TheCleanUpsPurgeOnlyWhatIsOldByItsNameAndByItsOwnTime) {
  struct Case {
    const char* what;
    std::int64_t nameMs;
    std::int64_t modifiedMs;
    bool purged;
  };
  const std::int64_t recent = kNowMs - kDayMs;
  const std::int64_t old = kNowMs - 40 * kDayMs;
  const Case cases[] = {
      {"named in 1970", 5000, recent, false},
      {"named old, written lately", old, recent, false},
      {"named lately, old time", recent, old, false},
      {"old by both", old, old, true},
  };
  QStringList expectedFiles;
  QStringList expectedEntries;
  for (const Case& c : cases) {
    const QString id = QString(c.what).replace(' ', '-').replace(',', "");
    const QString backup = backupName(id, c.nameMs);
    writeDoc(backup, "{}");
    setModified(partition() + "/" + backup, c.modifiedMs);
    const QString entry = QString::number(c.nameMs) + "-" + id;
    writeDoc(id + ".korvan", doc(c.what, id), partition() + "/trash/" + entry);
    setModified(partition() + "/trash/" + entry, c.modifiedMs);
    if (!c.purged) {
      expectedFiles.append(backup);
      expectedEntries.append(entry);
    }
  }

  makeStore();

  expectedFiles.sort();
  expectedEntries.sort();
  EXPECT_EQ(files(), expectedFiles);
  EXPECT_EQ(QDir(partition() + "/trash").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
            expectedEntries);
}

TEST_F(LocalStoreTest, TheCleanUpCreatesThePartitionFolder) {
  auto userStore = makeStore("user-7");
  EXPECT_TRUE(QFileInfo(partition("user-7")).isDir());
}

TEST_F(LocalStoreTest, BackupQueriesOfAMissingFolderOrUnsafeIdFindNothing) {
  LocalSaveStorage other(std::nullopt, LocalStoreOptions{root(), &clock_});
  QDir(partition()).removeRecursively();
  EXPECT_EQ(runSync(other.findNewestBackup("p1")), std::nullopt);
  EXPECT_FALSE(runSync(other.hasBackupFor("p1")));
  EXPECT_NO_THROW(runSync(other.deleteBackupsFor("p1")));
  EXPECT_FALSE(QFileInfo::exists(partition())) << "queries do not create the folder";
  QCoreApplication::processEvents();             // the clean-up finds no folder and says nothing
  QThreadPool::globalInstance()->waitForDone();  // it runs on the pool

  writeDoc(backupName("", kNowMs), "{}");
  EXPECT_FALSE(runSync(store().hasBackupFor("")));
  EXPECT_EQ(runSync(store().findNewestBackup("")), std::nullopt);
  runSync(store().deleteBackupsFor(""));
  EXPECT_EQ(files(), QStringList{backupName("", kNowMs)});
}

// ---- migrations -------------------------------------------------------------------------------

TEST_F(LocalStoreTest, MigrateToPartitionMovesOnlyDocumentsAndSidecars) {
  // given a root from before partitions
  writeDoc("a.korvan", doc("A", "a"), root());
  writeDoc("a.sync", "{}", root());
  writeDoc(backupName("a", kNowMs), "{}", root());
  writeDoc("a.korvan.tmp", "{}", root());
  // when
  EXPECT_TRUE(runSync(LocalSaveStorage::migrateToPartition(root(), "user-1")));
  // then
  EXPECT_EQ(files(partition("user-1")), (QStringList{"a.korvan", "a.sync"}));
  EXPECT_EQ(readFile("a.korvan", partition("user-1")), doc("A", "a").toUtf8());
  EXPECT_EQ(files(root()), (QStringList{"a.korvan.tmp", backupName("a", kNowMs)}));
  // and run again it finds nothing to move
  EXPECT_FALSE(runSync(LocalSaveStorage::migrateToPartition(root(), "user-1")));
  QFile::remove(root() + "/a.korvan.tmp");
}

// A partition that already holds a file of the same name (a pull from another device, an earlier
// run) keeps the newer one; the older document is kept as a conflict backup, not overwritten.
TEST_F(LocalStoreTest, MigrateToPartitionKeepsTheNewerOfTwoFilesOfOneName) {
  for (const bool rootIsNewer : {true, false}) {
    SCOPED_TRACE(rootIsNewer ? "the root's is newer" : "the partition's is newer");
    QDir(root()).removeRecursively();
    const QString older = rootIsNewer ? partition("user-1") : root();
    const QString newer = rootIsNewer ? root() : partition("user-1");
    writeDoc("a.korvan", doc("Older", "a"), older);
    writeDoc("a.korvan", doc("Newer", "a"), newer);
    writeDoc("a.sync", "older", older);
    writeDoc("a.sync", "newer", newer);
    for (const char* name : {"a.korvan", "a.sync"}) {
      setModified(older + "/" + name, kNowMs - 2 * kDayMs);
      setModified(newer + "/" + name, kNowMs - kDayMs);
    }

    EXPECT_TRUE(runSync(LocalSaveStorage::migrateToPartition(root(), "user-1", &clock_)));

    EXPECT_EQ(readFile("a.korvan", partition("user-1")), doc("Newer", "a").toUtf8());
    EXPECT_EQ(readFile("a.sync", partition("user-1")), "newer");
    EXPECT_EQ(readFile(backupName("a", kNowMs), partition("user-1")), doc("Older", "a").toUtf8());
    EXPECT_FALSE(exists("a.korvan", root()));
  }
}

TEST_F(LocalStoreTest, MigrateToPartitionOfAMissingRootCreatesNothing) {
  EXPECT_FALSE(runSync(LocalSaveStorage::migrateToPartition(root(), "user-1")));
  EXPECT_FALSE(QFileInfo::exists(root()));
  for (const QString id : {"", "..", "a/b"}) {
    EXPECT_THROW(runSync(LocalSaveStorage::migrateToPartition(root(), id)), ArgumentError);
  }
}

TEST_F(LocalStoreTest, MigrateToUuidNamingGivesEachDocumentAnIdAndItsFileName) {
  // given
  writeFile("legacy.korvan", R"({"name":"Legacy","savedAt":"2020-01-01T00:00:00.000Z"})");
  writeDoc("p-1.korvan", doc("Named", "p-1"));
  writeDoc("wrong.korvan", doc("Misnamed", "p-2"));
  writeDoc("taken.korvan", doc("Taken", "p-1"));
  writeFile("broken.korvan", "{ nope");
  writeFile("numeric.korvan", R"({"name":"N","projectId":4})");
  writeFile("unsafe.korvan", R"({"name":"U","projectId":"../up"})");
  const QByteArray named = readFile("p-1.korvan");
  // when
  EXPECT_TRUE(runSync(LocalSaveStorage::migrateToUuidNaming(partition())));
  // then the file named after its id keeps it, a misnamed one takes its id's name, and every
  // other document has a fresh id after its members and a file named after it
  EXPECT_EQ(readFile("p-1.korvan"), named);
  EXPECT_EQ(readFile("p-2.korvan"), doc("Misnamed", "p-2").toUtf8());
  EXPECT_EQ(readFile("broken.korvan"), "{ nope");
  QStringList fresh = files().filter(".korvan");
  for (const char* kept : {"p-1.korvan", "p-2.korvan", "broken.korvan"}) fresh.removeAll(kept);
  ASSERT_EQ(fresh.size(), 4) << fresh.join(", ").toStdString();
  // the re-id of an id of another form to the one derived from it is recorded
  const QStringList records = files().filter(".sync");
  ASSERT_EQ(records.size(), 1);
  const QString derived = records[0].chopped(5);
  EXPECT_EQ(parseReIdRecord(readFile(records[0]), derived)->oldId, "../up");
  QStringList names;
  for (const QString& file : fresh) {
    const Json migrated = Json::parse(readFile(file).toStdString());
    const QString newId = QString::fromStdString(migrated["projectId"].get<std::string>());
    EXPECT_EQ(file, newId + ".korvan");
    names << QString::fromStdString(migrated["name"].get<std::string>());
    if (names.back() == "Legacy") {
      EXPECT_EQ(readFile(file), R"({"name":"Legacy","savedAt":"2020-01-01T00:00:00.000Z",)"
                                R"("projectId":")" +
                                    newId.toUtf8() + R"("})");
    }
  }
  names.sort();
  EXPECT_EQ(names, (QStringList{"Legacy", "N", "Taken", "U"}));
  EXPECT_FALSE(QFileInfo::exists(root() + "/up.korvan"));
}

TEST_F(LocalStoreTest, MigrateToUuidNamingReportsWhetherAnythingChanged) {
  EXPECT_FALSE(runSync(LocalSaveStorage::migrateToUuidNaming(partition("missing"))));
  EXPECT_FALSE(QFileInfo::exists(partition("missing")));
  writeDoc("p-1.korvan", doc("Named", "p-1"));
  writeFile("broken.korvan", "{ nope");
  EXPECT_FALSE(runSync(LocalSaveStorage::migrateToUuidNaming(partition())));
  writeDoc("other.korvan", doc("Other", "p-9"));
  EXPECT_TRUE(runSync(LocalSaveStorage::migrateToUuidNaming(partition())));
  EXPECT_FALSE(runSync(LocalSaveStorage::migrateToUuidNaming(partition())));
  EXPECT_EQ(files(), (QStringList{"broken.korvan", "p-1.korvan", "p-9.korvan"}));
}

TEST_F(LocalStoreTest, DeletePartitionForTakesTheWholeFolderOfThatUserOnly) {
  writeDoc("a.korvan", doc("A", "a"), partition("user-1"));
  writeDoc("b.korvan", doc("B", "b"), partition("user-1") + "/sub");
  writeDoc("c.korvan", doc("C", "c"), partition("user-2"));
  runSync(LocalSaveStorage::deletePartitionFor("user-1", root()));
  EXPECT_FALSE(QFileInfo::exists(partition("user-1")));
  EXPECT_TRUE(QFileInfo::exists(partition("user-2") + "/c.korvan"));
  EXPECT_NO_THROW(runSync(LocalSaveStorage::deletePartitionFor("nobody", root())));
}

TEST_F(LocalStoreTest, DeletePartitionForAnUnsafeUserIdDeletesNothing) {
  writeDoc("a.korvan", doc("A", "a"), partition("user-1"));
  writeDoc("outside.korvan", doc("O", "o"), tmp_.path());
  for (const QString id : {"", ".", "..", "a/../..", "../..", "user-1/..", "/"}) {
    runSync(LocalSaveStorage::deletePartitionFor(id, root()));
  }
  EXPECT_TRUE(QFileInfo::exists(partition("user-1") + "/a.korvan"));
  EXPECT_TRUE(QFileInfo::exists(tmp_.path() + "/outside.korvan"));
}

}  // namespace
}  // namespace korvane::testing
