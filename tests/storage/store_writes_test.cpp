// Every write names the project it is for: a save and a restore of a backup go through a
// reference, and the store refuses one that a move has since taken (the id names another project
// then) or that the text does not match. A restore is written as a save is: it counts as the
// project's newest change and goes up.
#include <QTemporaryDir>
#include <functional>
#include <semaphore>

#include "data/storage/internal/sync_sidecar.h"
#include "engine/errors.h"
#include "storage/composite_store_fixture.h"
#include "support/moved_project_world.h"
#include "support/save_text.h"

namespace korvane::testing {
namespace {

constexpr std::int64_t kWorldNowMs = 1'714'557'600'000;  // 2024-05-01T10:00:00Z

// An act through a reference to the victim, read before the move, given the backup planted for
// it under the id it then had.
struct ActThroughStaleReference {
  const char* what;
  std::function<void(MovedProjectWorld&, const ProjectRef&, const QString& backup)> run;
  const char* message;
};

TEST(StoreWritesMoveTest, ASaveOrARestoreThroughAReferenceReadBeforeTheMoveDoesNothingAnywhere) {
  const QByteArray offline = MovedProjectWorld::document(
      MovedProjectWorld::kVictim, MovedProjectWorld::kDerived, "2024-05-01T09:30:00Z");
  const ActThroughStaleReference acts[] = {
      {"save (the overwrite of a listed row, or a page that did not follow)",
       [&](MovedProjectWorld& w, const ProjectRef& ref, const QString&) {
         runSync(w.store->save(ref, QString::fromUtf8(offline)));
       },
       "'Victim upper' moved while you were deciding; nothing was saved."},
      {"restore of the backup offered before the move",
       [](MovedProjectWorld& w, const ProjectRef& ref, const QString& backup) {
         runSync(w.store->restoreBackup(ref, backup));
       },
       "'Victim upper' moved while you were deciding; nothing was restored."},
  };
  for (const auto& act : acts) {
    SCOPED_TRACE(act.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MovedProjectWorld world(dir.path(), kWorldNowMs);
    const QString backup = world.local->dir() + "/" + MovedProjectWorld::kDerived +
                           ".local-backup-" + QString::number(kWorldNowMs - 1000) + ".json";
    world.write(QFileInfo(backup).fileName(), offline);
    const auto rows = runSync(world.store->listAll());
    ASSERT_EQ(rows.size(), 1);
    const ProjectRef listed = ProjectRef::of(rows[0]);
    ASSERT_EQ(listed.projectId, MovedProjectWorld::kDerived);

    world.move();

    try {
      act.run(world, listed, backup);
      ADD_FAILURE() << "acted";
    } catch (const ProjectMovedError& e) {
      EXPECT_STREQ(e.what(), act.message);
    }
    runSync(world.store->drainIfOnline());
    world.expectOnlyTheMove();
    EXPECT_TRUE(world.dispose());
  }
}

class StoreWritesTest : public CompositeStoreTest {
 protected:
  QString localText(const QString& id) const {
    return QString::fromUtf8(readFile(fileOf(id), folder()));
  }
  std::optional<QString> cloudBody(const QString& id) const {
    const auto row = cloudRow(id);
    if (!row) return std::nullopt;
    return QString::fromStdString((*row)["body"].dump());
  }
  QString backupFile(const QString& id, std::int64_t ms) const {
    return folder() + "/" + id + ".local-backup-" + QString::number(ms) + ".json";
  }
};

// Whatever store: a text is saved only as the project the reference names.
TEST_F(StoreWritesTest, ASaveOfATextOfAnotherProjectThanItsReferenceWritesNothing) {
  store->deactivateCloud();
  const struct {
    const char* what;
    ProjectRef project;
  } cases[] = {
      {"another project's id", ProjectRef{"Panel", QString("p2")}},
      {"a reference by name only", ProjectRef{"Panel"}},
  };
  for (SaveStorage* target :
       {static_cast<SaveStorage*>(local.get()), static_cast<SaveStorage*>(store.get())}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      runSync(saveText(*target, doc("Board", "p2")));
      const QStringList before = files(folder());
      const QByteArray board = readFile(fileOf("p2"), folder());
      EXPECT_THROW(runSync(target->save(c.project, doc("Panel", "p1"))), ArgumentError);
      EXPECT_EQ(files(folder()), before);
      EXPECT_EQ(readFile(fileOf("p2"), folder()), board);
    }
  }
}

// Holds the pool's read of the project "held" until released; the UI thread goes on meanwhile.
struct HeldActivationRead {
  static inline std::atomic<bool> reached{false};
  static inline std::binary_semaphore release{0};
  static void hook(const QString& projectId) {
    if (projectId != QLatin1String("held") || reached.exchange(true)) return;
    release.acquire();
  }
};

// The user restores the offline version of a project while activation's read of it waits on the
// pool, the backend's row having changed on another device since: the restored text is the
// project's newest change, so it stays here and goes up; activation's older read decides nothing.
TEST_F(StoreWritesTest, ARestoreWhileActivationsReadIsHeldKeepsAndUploadsTheRestoredText) {
  store->deactivateCloud();
  writeDoc(fileOf("held"), version("Held", "held", 1), folder());
  writeFile("held.sync",
            encodeSidecar("held", otherDeviceUploads("held", version("Held", "held", 1))),
            folder());
  otherDeviceUploads("held", version("Held", "held", 3));
  const QString backup = backupFile("held", backend.clock.nowMs() - 1000);
  writeDoc(QFileInfo(backup).fileName(), version("Held", "held", 2), folder());
  const auto rows = runSync(store->listAll());
  ASSERT_EQ(rows.size(), 1);

  HeldActivationRead::reached = false;
  pooledReadHookForTests = &HeldActivationRead::hook;
  auto activation = store->activateCloud(cloud);
  while (!HeldActivationRead::reached) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  pooledReadHookForTests = nullptr;
  const QString restored = runSync(store->restoreBackup(ProjectRef::of(rows[0]), backup));
  HeldActivationRead::release.release();
  runSync(std::move(activation));
  settle();

  EXPECT_EQ(restored, version("Held", "held", 2));
  EXPECT_EQ(localText("held"), version("Held", "held", 2));
  EXPECT_EQ(Json::parse(cloudBody("held").value_or("null").toStdString()),
            Json::parse(version("Held", "held", 2).toStdString()))
      << "the restored text went up last";
  EXPECT_EQ(statusOf("held"), SyncStatus::cloud);
  EXPECT_FALSE(runSync(store->hasBackupFor("held"))) << "the offer is answered";
}

// A restore is a save of the backup's text: a path that is no backup of the project is refused,
// and nothing is written.
TEST_F(StoreWritesTest, ARestoreTakesOnlyABackupOfTheProjectInItsFolder) {
  save("Panel", "p1");
  const QString panel = localText("p1");
  writeDoc(QFileInfo(backupFile("p2", 5)).fileName(), doc("Board", "p2"), folder());
  writeDoc("p1.local-backup-7.json", doc("Board", "p2"), folder());
  writeFile("outside.json", doc("Panel", "p1").toUtf8(), tmp_.path());
  const struct {
    const char* what;
    QString path;
  } cases[] = {
      {"another project's backup", backupFile("p2", 5)},
      {"a file outside the folder", tmp_.path() + "/outside.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(runSync(store->restoreBackup(ProjectRef{"Panel", QString("p1")}, c.path)),
                 ArgumentError);
    EXPECT_EQ(localText("p1"), panel);
    EXPECT_FALSE(QFile::exists(folder() + "/p2.korvan"));
  }

  // A backup under the project's name is this project's, whatever id its text was written under
  // (it went with its text to this id): it restores as p1, and no file of the id inside it is
  // made or touched.
  const QString restored =
      runSync(store->restoreBackup(ProjectRef{"Panel", QString("p1")}, backupFile("p1", 7)));
  EXPECT_EQ(restored, localText("p1"));
  EXPECT_EQ(fileJson("p1")["projectId"], "p1");
  EXPECT_EQ(fileJson("p1")["name"], "Board");
  EXPECT_FALSE(QFile::exists(folder() + "/p2.korvan"));
}

}  // namespace
}  // namespace korvane::testing
