// What a user reads of a store's failure on the disk: the project, or the projects or trash
// folder, with the reason, and never a path, which holds the home folder and the account's user
// id (the log keeps the path). Every failure here is a real one of the system, made by what
// stands in the folders when the store gets there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "composite_store_fixture.h"
#include "core/log.h"
#include "data/storage/internal/file_write.h"
#include "data/storage/internal/local_store_sync_access.h"
#include "local_store_fixture.h"

namespace korvane {
namespace {

using testing::CompositeStoreTest;
using testing::kDayMs;
using testing::kNowMs;
using testing::LocalStoreTest;
using testing::runSync;

// Runs the action before every file operation of the stores (file_write.h), which then goes on.
class BeforeEachFileOperation {
 public:
  explicit BeforeEachFileOperation(std::function<void()> action) {
    current() = std::move(action);
    previous_ = setFileOperationHookForTests(&run);
  }
  ~BeforeEachFileOperation() {
    setFileOperationHookForTests(previous_);
    current() = {};
  }
  BeforeEachFileOperation(const BeforeEachFileOperation&) = delete;
  BeforeEachFileOperation& operator=(const BeforeEachFileOperation&) = delete;

 private:
  static std::function<void()>& current() {
    static std::function<void()> action;
    return action;
  }
  static void run() {
    if (current()) current()();
  }
  FileOperationHook previous_ = nullptr;
};

// The trash entries made for the project so far.
QStringList trashEntriesOf(const QString& trash, const QString& id) {
  return QDir(trash).entryList({"*-" + id}, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
}

// A folder at fileName in each trash entry made for the project: the rename of that file into
// the entry fails ("Is a directory").
std::function<void()> folderInTrashAt(QString trash, QString id, QString fileName) {
  return [=] {
    for (const QString& entry : QDir(trash).entryList({"*-" + id}, QDir::Dirs)) {
      QDir(trash + "/" + entry).mkdir(fileName);
    }
  };
}

// Each new trash entry of the project replaced by a file: no temporary file can be created in it
// ("Not a directory").
std::function<void()> trashEntryBecomesAFile(QString trash, QString id) {
  return [=] {
    for (const QString& entry : QDir(trash).entryList({"*-" + id}, QDir::Dirs)) {
      const QString path = trash + "/" + entry;
      if (!QDir(path).isEmpty() || !QDir(trash).rmdir(entry)) continue;
      QFile file(path);
      file.open(QIODevice::WriteOnly);
    }
  };
}

// The message names no path and nothing of the folders it would lead through.
void expectNoPath(const QString& message, const QString& userId) {
  EXPECT_FALSE(message.contains('/') || message.contains('\\')) << message.toStdString();
  EXPECT_FALSE(message.contains(userId)) << message.toStdString();
  EXPECT_FALSE(message.contains("korvan")) << message.toStdString();
}

QString messageOf(const std::function<void()>& act) {
  try {
    act();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  ADD_FAILURE() << "no failure";
  return {};
}

class StoreMessagesTest : public LocalStoreTest {
 protected:
  const QString user = "u-7f3a";
  const QString panel = doc("Panel", "p1");
  QString folder() const { return partition(user); }
};

TEST_F(StoreMessagesTest, AFileWriteErrorNamesNoPathAndTheLogDoes) {
  struct Case {
    const char* what;
    const char* target;  // in the partition
    const char* told;
  };
  const Case cases[] = {
      // the temporary file's folder is a file
      {"no temporary name", "plain/p1.korvan", "A file could not be written: Not a directory"},
      {"a folder at the target", "taken.json",
       "A file could not be moved into place: Is a directory"},
  };
  ASSERT_TRUE(QDir().mkpath(folder() + "/taken.json"));
  writeFile("plain", "not a folder", folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    const QString target = folder() + "/" + c.target;
    try {
      writeReplacing(target, "{}");
      ADD_FAILURE() << "written";
    } catch (const FileWriteError& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), c.told);
      EXPECT_TRUE(QString(c.told).endsWith(": " + error.reason()));
      expectNoPath(error.what(), user);
    }
    EXPECT_TRUE(log.contains(target)) << log.lines().join('\n').toStdString();
  }
  EXPECT_EQ(files(folder()), QStringList{"plain"}) << "no temporary file left";
}

TEST_F(StoreMessagesTest, TrashBackupAndMigrationFailuresNameTheProjectOrFolderWithTheReason) {
  auto store = makeStore(user);
  const QString trash = store->trashDir();
  const QString backup = backupName("p1", kNowMs - kDayMs);
  struct Case {
    const char* what;
    std::function<std::function<void()>()> obstacle;  // run before each file operation
    std::function<void()> act;
    const char* told;
  };
  const Case cases[] = {
      {"the document into the trash", [&] { return folderInTrashAt(trash, "p1", "p1.korvan"); },
       [&] { runSync(LocalStoreSyncAccess(*store).moveToTrashById("p1")); },
       "The project \"Panel\" could not be moved to the trash: Is a directory"},
      {"a backup into the trash, after the document",
       [&] { return folderInTrashAt(trash, "p1", backup); },
       [&] { runSync(LocalStoreSyncAccess(*store).moveToTrashById("p1")); },
       "The project \"Panel\" could not be moved to the trash: Is a directory"},
      {"a kept text into the trash", [&] { return trashEntryBecomesAFile(trash, "p1"); },
       [&] { runSync(LocalStoreSyncAccess(*store).moveToTrashById("p1", panel)); },
       "The project \"Panel\" could not be moved to the trash: Not a directory"},
      {"a conflict backup",
       [&] { return [this] { QDir().mkpath(folder() + "/" + backupName("p1", kNowMs)); }; },
       [&] { LocalStoreSyncAccess(*store).writeBackup("p1", panel); },
       "The project \"Panel\" could not be backed up: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // given: the project with a backup, and something in the way
    writeDoc("p1.korvan", panel, folder());
    writeDoc(backup, doc("Panel", "p1", "2026-03-04T10:00:00.000Z"), folder());
    LogCapture log;
    QString told;
    {
      const BeforeEachFileOperation inTheWay(c.obstacle());
      told = messageOf(c.act);
    }

    EXPECT_EQ(told, c.told);
    expectNoPath(told, user);
    EXPECT_TRUE(log.contains(folder())) << log.lines().join('\n').toStdString();
    // the project stays as it was: its document and backup in place, none of its files in the
    // trash (only what was put in the way)
    EXPECT_EQ(readFile("p1.korvan", folder()), panel.toUtf8());
    EXPECT_TRUE(exists(backup, folder()));
    for (const QString& entry : trashEntriesOf(trash, "p1")) {
      const QString path = trash + "/" + entry;
      EXPECT_TRUE(files(path).isEmpty()) << files(path).join(' ').toStdString();
      QFile::remove(path);
      QDir(path).removeRecursively();
    }
    QDir(folder() + "/" + backupName("p1", kNowMs)).removeRecursively();
  }
}

TEST_F(StoreMessagesTest, AFailedMigrationNamesTheProjectsFolder) {
  // given: a loose document older than the partition's, whose conflict backup name is taken
  writeDoc("p1.korvan", panel, root());
  writeDoc("p1.korvan", doc("Panel", "p1", "2026-03-05T00:00:00.000Z"), folder());
  setModified(root() + "/p1.korvan", kNowMs - kDayMs);
  ASSERT_TRUE(QDir().mkpath(folder() + "/" + backupName("p1", kNowMs)));
  LogCapture log;

  const QString told =
      messageOf([&] { runSync(LocalSaveStorage::migrateToPartition(root(), user, &clock_)); });

  EXPECT_EQ(told,
            "A project could not be moved into the account's projects folder: Is a directory");
  expectNoPath(told, user);
  EXPECT_TRUE(log.contains(root() + "/p1.korvan")) << log.lines().join('\n').toStdString();
  EXPECT_EQ(readFile("p1.korvan", root()), panel.toUtf8()) << "it stays for the next start";
}

// ---- through the sync ----

class SyncMessagesTest : public CompositeStoreTest {
 protected:
  void givenSynced(const QString& name, const QString& id) {
    writeDoc(fileOf(id), version(name, id, 1), folder());
    writeFile(id + ".sync",
              QByteArray(R"({"projectId":")") + id.toUtf8() + R"(","serverUpdatedAt":")" +
                  UtcTime::fromMicros(kStartUs - 60'000'000).toIsoString().toUtf8() + "\"}",
              folder());
  }
  static QStringList namesOf(const QList<ProjectMeta>& rows) {
    QStringList names;
    for (const ProjectMeta& row : rows) names << row.name;
    names.sort();
    return names;
  }
  std::optional<QString> telemetryDetails(const QString& event, const QString& id) const {
    for (const auto& record : SyncTelemetry::instance().records()) {
      if (record.event == event && record.projectId == id) return record.details;
    }
    return std::nullopt;
  }
};

TEST_F(SyncMessagesTest, AProjectThePullCannotMoveToTheTrashStaysAndTheListingGoesOn) {
  // given: one project in the backend, two deleted on another device, one of which cannot move
  otherDeviceUploads("kept", version("Kept", "kept", 1));
  givenSynced("Kept", "kept");
  givenSynced("Stuck", "stuck");
  givenSynced("Gone", "gone");
  const QString trash = local->trashDir();
  QList<ProjectMeta> rows;
  {
    const BeforeEachFileOperation inTheWay(folderInTrashAt(trash, "stuck", fileOf("stuck")));
    LogCapture log;

    // when
    rows = runSync(store->list());

    // then the listing is whole, and the project stays as it was, its failure recorded
    EXPECT_TRUE(log.contains(folder() + "/" + fileOf("stuck")))
        << log.lines().join('\n').toStdString();
  }
  EXPECT_EQ(namesOf(rows), (QStringList{"Kept", "Stuck"}));
  EXPECT_TRUE(exists(fileOf("stuck"), folder()));
  EXPECT_TRUE(exists("stuck.sync", folder()));
  EXPECT_FALSE(exists(fileOf("gone"), folder())) << "the other deletion went through";
  const auto told = telemetryDetails("pull_trash_error", "stuck");
  ASSERT_TRUE(told);
  EXPECT_EQ(*told, "The project \"Stuck\" could not be moved to the trash: Is a directory");
  expectNoPath(*told, userId);
  for (const QString& entry : trashEntriesOf(trash, "stuck")) {
    ASSERT_TRUE(QDir(trash + "/" + entry).removeRecursively());
  }

  // and the next pull, with nothing in the way, moves it
  EXPECT_EQ(namesOf(runSync(store->list())), QStringList{"Kept"});
  EXPECT_FALSE(exists(fileOf("stuck"), folder()));
  EXPECT_EQ(trashEntriesOf(trash, "stuck").size(), 1);
}

TEST_F(SyncMessagesTest, TheDrainsFailedTrashMoveShowsTheProjectAndTheReason) {
  struct Case {
    const char* what;
    std::function<std::function<void()>(const QString& trash)> obstacle;
    const char* told;
  };
  const Case cases[] = {
      {"a folder at the document's name",
       [this](const QString& trash) { return folderInTrashAt(trash, "gone", fileOf("gone")); },
       "The project \"Gone\" could not be moved to the trash: Is a directory"},
      {"no temporary name for the kept body",
       [](const QString& trash) { return trashEntryBecomesAFile(trash, "gone"); },
       "The project \"Gone\" could not be moved to the trash: Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // given: a project synced before, which the backend lacks now: activation queues it and
    // the drain finds it an orphan
    givenSynced("Gone", "gone");
    store->dispose();
    store = makeStore(cloud);
    const QString trash = local->trashDir();
    QList<ProjectMeta> rows;
    {
      const BeforeEachFileOperation inTheWay(c.obstacle(trash));
      runSync(store->activateCloud(cloud));
      rows = runSync(store->list());
    }

    // then its badge tells what happened, and the project stays
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].status, SyncStatus::error);
    EXPECT_EQ(rows[0].error, QString(c.told));
    expectNoPath(rows[0].error.value_or(QString()), userId);
    EXPECT_EQ(readFile(fileOf("gone"), folder()), version("Gone", "gone", 1).toUtf8());
    for (const QString& entry : trashEntriesOf(trash, "gone")) {
      QFile::remove(trash + "/" + entry);
      QDir(trash + "/" + entry).removeRecursively();
    }
  }
}

}  // namespace
}  // namespace korvane
