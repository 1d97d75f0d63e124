/*
 * Opens, saves, deletes and restores projects through SimController over a real LocalSaveStorage
 * in a temporary folder, then checks both the controller and the files. The fixture's SetUp asks
 * makeStorage for the store, and useStore swaps in another one later. FailingStore and MovingStore
 * wrap the same local store, so its files can be prepared or read behind the controller's back.
 * runSync runs a task to its end, but the backup search that follows a load runs apart from it, so
 * finishBackupCheck has to come before a new offer is read. The last group checks that an open
 * page follows its project when the store gives it another id or name.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/log.h"
#include "data/project_serializer.h"
#include "data/storage/local_save_storage.h"
#include "engine/errors.h"
#include "state/sim_controller_fixture.h"
#include "support/qt/run_sync.h"
#include "support/save_text.h"

namespace korvane {
namespace {

using namespace korvane::testing;
using OJson = nlohmann::ordered_json;

// The fake clock starts here, at 2023-11-14T22:13:20Z, the same moment that backupBody writes as
// "savedAt". Backup file names are dated relative to it.
constexpr std::int64_t kNowMs = 1'700'000'000'000;

// A store whose saves fail as a full disk would, wrapped around a working local store the way
// the cloud-mirrored store wraps one: its backups are still the local store's.
class FailingStore final : public SaveStorage {
 public:
  // Shares the store with the test's own local member, so the test can look at the files and
  // backups that the controller reaches through this wrapper.
  explicit FailingStore(std::shared_ptr<LocalSaveStorage> local) : local_(std::move(local)) {}

  QCoro::Task<QList<ProjectMeta>> list() override { return local_->list(); }
  QCoro::Task<QList<ProjectMeta>> listAll() override { return local_->listAll(); }
  QCoro::Task<std::optional<QString>> load(ProjectRef p) override { return local_->load(p); }
  QCoro::Task<void> save(ProjectRef, QString) override {
    throw StorageError("Cannot write: disk full");
    // Not reached, but it makes this function a coroutine: the error is then kept in the task and
    // raised where the task is awaited, as from a real store, instead of at the call. The other
    // methods are plain functions that hand on the local store's task.
    co_return;
  }
  QCoro::Task<void> remove(ProjectRef p) override { return local_->remove(p); }
  QCoro::Task<void> rename(ProjectRef p, QString to) override { return local_->rename(p, to); }
  QCoro::Task<QString> duplicate(ProjectRef p) override { return local_->duplicate(p); }
  ValueNotifier<SyncStatusMap>& syncStatusNotifier() override {
    return local_->syncStatusNotifier();
  }
  QCoro::Task<std::optional<BackupFound>> findNewestBackup(QString id) override {
    return local_->findNewestBackup(id);
  }
  QCoro::Task<void> deleteBackupsFor(QString id) override { return local_->deleteBackupsFor(id); }
  QCoro::Task<void> discardBackup(ProjectRef p, QString path) override {
    return local_->discardBackup(p, path);
  }
  // Gives out a pointer without ownership. It stays valid as long as this wrapper, which holds the
  // shared store, is alive.
  LocalSaveStorage* localStore() override { return local_.get(); }

 private:
  std::shared_ptr<LocalSaveStorage> local_;
};

class SimPersistenceTest : public SimControllerTest {
 protected:
  // Runs inside SetUp, before the controller exists, and is called again by tests that want a
  // second store. It sets the clock back to kNowMs and replaces local, so pointers to the earlier
  // store should not be kept across it.
  std::shared_ptr<SaveStorage> makeStorage() override {
    clock.setNowMs(kNowMs);
    local = std::make_shared<LocalSaveStorage>(
        std::nullopt, LocalStoreOptions{.root = root.path(), .clock = &clock});
    return local;
  }

  // A document holding one bulb (id "7"); no "projectId" when id is none.
  static QString document(const std::string& name, std::optional<std::string> id,
                          std::optional<long long> idc = std::nullopt) {
    CompInstance bulb = createComponent("bulb", 10, 20);
    bulb.id = "7";
    // The encoder needs some id, so "x" stands in when none is wanted and the key is erased right
    // after. Editing the parsed JSON also lets a test put in an "idc" of its own choosing.
    OJson doc = OJson::parse(ProjectSerializer::encode({bulb}, {}, name, id.value_or("x"),
                                                       std::chrono::microseconds(0)));
    if (!id) doc.erase("projectId");
    if (idc) doc["idc"] = *idc;
    return QString::fromStdString(doc.dump());
  }

  // A controller over another store (or none), in place of the fixture's.
  void useStore(std::shared_ptr<SaveStorage> store) {
    // The subscription belongs to the old controller's notifier, so it ends before that controller
    // is replaced. The new one has neither this listener nor a RecordingDriver: after useStore a
    // test must not rely on published or driver.
    publishes.reset();
    sim = std::make_unique<SimController>(std::move(store),
                                          SimControllerOptions{.clock = &clock, .timers = &timers});
  }

  // The backup check: its turn on the timers, then its search of the folder on the pool.
  void finishBackupCheck() {
    // The order matters: advancing by 0 fires the step that starts the search, waiting lets the
    // search finish on the pool, and only then is there a result for the event loop to deliver.
    // Several rounds are run because handling one event can post another.
    timers.advance(0);
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // The store is made without a user id, and its documents then lie in this folder.
  QString partition() const { return root.path() + "/_guest"; }
  QString documentPath(const QString& projectId) const {
    return partition() + "/" + projectId + ".korvan";
  }
  // A conflict backup of the project, written an hour ago.
  QString writeBackup(const QString& projectId, const OJson& body) {
    // The name carries the project id and the time in milliseconds, here 1'699'996'400'000. The
    // time is fixed, so a second call for the same project overwrites the first backup instead of
    // adding one.
    const QString path = partition() + "/" + projectId + ".local-backup-" +
                         QString::number(kNowMs - 3'600'000) + ".json";
    QDir().mkpath(partition());
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to give
    // back the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(body.dump()));
    return path;
  }
  OJson backupBody(const std::string& name, const std::string& projectId) const {
    OJson body = OJson::parse(document(name, projectId).toStdString());
    body["comps"] = OJson::array();  // tell it apart from the saved project
    // An hour later than the time in the file name writeBackup makes, so a test can tell which of
    // the two an offer shows.
    body["savedAt"] = "2023-11-14T22:13:20.000Z";
    return body;
  }
  // Opens a saved project "A" whose conflict backup is then offered.
  void givenABackupOffered(const OJson& body) {
    // The load at the end only schedules the backup search. The caller still has to run
    // finishBackupCheck, which lets a test act in between.
    givenTheProjectSaved();
    writeBackup("p-1", body);
    runSync(sim->loadProject("A"));
  }
  // Loading the text first gives the controller the id "p-1", so the save that follows writes
  // p-1.korvan instead of a file under a fresh id.
  void givenTheProjectSaved() {
    runSync(sim->loadFromJson(document("A", "p-1")));
    runSync(sim->saveProject("A"));
  }

  // Declared before local, so the folder is removed after the store that uses it has been
  // released.
  QTemporaryDir root;
  std::shared_ptr<LocalSaveStorage> local;
};

// ---- opening ----------------------------------------------------------------------------------

// Also a document whose id is not of the program's form (written by hand, upper case): no file
// may be named after it, so it is treated as having none.
TEST_F(SimPersistenceTest, ADocumentWithoutIdLoadsDirtyAndItsFirstSaveGivesItOne) {
  // The four ways to have no usable id: none at all, upper case, a name that Windows reserves for
  // a device, and a leading blank.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Old", std::nullopt}, {"Upper", "P-1"}, {"Device", "com0"}, {"Blank", " p-1"}};
  for (const auto& [name, projectId] : cases) {
    SCOPED_TRACE(name);
    runSync(sim->loadFromJson(document(name, projectId)));
    // Read before the save: the id is already given at the load, and the save must file the
    // project under this very one. 36 is the length of a UUID written with its hyphens.
    const QString id = sim->overwriteProjectId();
    EXPECT_TRUE(sim->isDirty());
    EXPECT_EQ(id.size(), 36);

    runSync(sim->saveProject(name));
    ASSERT_TRUE(QFile::exists(documentPath(id)));

    // Changes the project, so that the clean flag checked below comes from the load and not from
    // the save before it.
    sim->togOn("7");
    const auto report = runSync(sim->loadProject(name));
    ASSERT_TRUE(report.has_value());
    EXPECT_FALSE(sim->isDirty());
    EXPECT_EQ(sim->overwriteProjectId(), id);
  }
}

// The check before opening read and decoded the document: the open takes that project instead
// of reading the store, and reads the store when nothing was handed on.
TEST_F(SimPersistenceTest, AnOpenTakesTheDocumentTheCheckBeforeItDecoded) {
  givenTheProjectSaved();
  const ProjectRef ref = ProjectRef::byId("p-1");
  // Named differently from the file, which holds "A", so the project name alone tells which of the
  // two sources the open used.
  const auto decoded = std::make_shared<const ProjectData>(
      ProjectSerializer::decode(document("Handed on", "p-1").toStdString()));
  runSync(sim->loadProject(ref, decoded));
  EXPECT_EQ(sim->projectName(), QString("Handed on"));
  runSync(sim->loadProject(ref));
  EXPECT_EQ(sim->projectName(), QString("A")) << "the file, read when nothing is handed on";
}

TEST_F(SimPersistenceTest, ALoadStopsEmptiesTheHistoryAndKeepsOnlyTheWireSelection) {
  const std::string a = add("bulb");
  sim->placeComponent("bulb", 50, 0);
  sim->undo();
  sim->placeComponent("bulb", 50, 0);
  sim->undo();
  sim->circuit().select(a);
  // No wire "w9" exists before or after the load. The selected wire id is carried over without
  // being looked up, while the component selection is cleared.
  sim->circuit().selectWire("w9");
  sim->run();

  runSync(sim->loadFromJson(document("A", "p-1")));

  EXPECT_FALSE(sim->running());
  EXPECT_EQ(Access::undoDepth(*sim), 0u);
  EXPECT_EQ(Access::redoDepth(*sim), 0u);
  EXPECT_EQ(sim->circuit().selectedId(), std::nullopt);
  EXPECT_EQ(sim->circuit().selectedWireId(), "w9");
  ASSERT_EQ(sim->circuit().components().size(), 1u);
  EXPECT_EQ(sim->circuit().components()[0].id, "7");
  EXPECT_EQ(sim->projectName(), "A");
  EXPECT_EQ(sim->projectNameNotifier().value(), "A");
  EXPECT_EQ(sim->overwriteProjectId(), "p-1");
  EXPECT_FALSE(sim->isDirty());
  EXPECT_EQ(sim->notifier().scene().components.size(), 1u);
  EXPECT_FALSE(sim->notifier().scene().running);
}

// The first document raises both counters from 12 to 40. The second one's 5 is lower and changes
// nothing, so the next component is "41" and cannot collide with an id already handed out.
TEST_F(SimPersistenceTest, LoadingRaisesTheIdCountersButNeverLowersThem) {
  const QString first = document("A", "p-1", 40);
  const QString second = document("B", "p-2", 5);
  raiseIdCounters(12);
  runSync(sim->loadFromJson(first));
  EXPECT_EQ(componentIdCounter(), 40);
  EXPECT_EQ(wireIdCounter(), 40);

  runSync(sim->loadFromJson(second));
  EXPECT_EQ(componentIdCounter(), 40);
  EXPECT_EQ(sim->placeComponent("bulb", 0, 0), "41");
}

// ---- ids of a loaded document ----------------------------------------------------------------

// A wire from terminal `from` of component `a` to terminal `to` of `b`; no "id" when id is null.
OJson wireOf(const OJson& id, const char* a, const char* from, const char* b, const char* to) {
  OJson w = OJson::object();
  // The id comes as JSON, so a test can give a number, a text or nothing. The decoder reads 1 and
  // "w1" as the same wire id, which the repeated-id test uses.
  if (!id.is_null()) w["id"] = id;
  w["from"] = {{"id", a}, {"tid", from}};
  w["to"] = {{"id", b}, {"tid", to}};
  return w;
}

// A supply "7", a motor "12" and a bulb "20", a second component under "12" (which the decoder
// leaves out and reports), the wires, and "idc" when one is given.
QString documentWith(OJson wires, std::optional<OJson> idc) {
  // Three ids are numbers and the repeated one is the text "12". Both forms read as the same
  // component id, which is why the last bulb counts as a repeat.
  OJson doc = {{"name", "Ids"},
               {"projectId", "p-ids"},
               {"comps", OJson::array({{{"id", 7}, {"defId", "pwr1ph"}, {"x", 60}, {"y", 40}},
                                       {{"id", 12}, {"defId", "mot1ph"}, {"x", 80}, {"y", 260}},
                                       {{"id", 20}, {"defId", "bulb"}, {"x", 240}, {"y", 260}},
                                       {{"id", "12"}, {"defId", "bulb"}, {"x", 0}, {"y", 0}}})},
               {"wires", std::move(wires)}};
  if (idc) doc["idc"] = *idc;
  return QString::fromStdString(doc.dump());
}

std::vector<std::string> wireIds(const std::vector<WireData>& wires) {
  std::vector<std::string> ids;
  for (const WireData& w : wires) ids.push_back(w.id);
  return ids;
}

// The counters rise above the integer ids the document holds, whatever its "idc" says; an "idc"
// or id beyond counting raises nothing and leaves no counter at the top of its range.
TEST_F(SimPersistenceTest, TheNextComponentAndWireGoAboveEveryIdOfTheLoadedDocument) {
  // The highest integer here is the wire id 30, above the highest component id 20. Components and
  // wires both go on above it, at "31" and "w31".
  const OJson usual =
      OJson::array({wireOf(3, "7", "L", "12", "L"), wireOf(30, "7", "N", "12", "N")});
  // The rows without a usable "idc" fall back on the ids in the document. In the last row the huge
  // wire id is not counted either, so the highest is component 20 and the next ids are "21" and
  // "w21".
  const struct {
    const char* name;
    std::optional<OJson> idc;
    OJson wires;
    const char* component;
    const char* wire;
  } cases[] = {
      {"without idc", std::nullopt, usual, "31", "w31"},
      {"idc below its ids", 5, usual, "31", "w31"},
      {"idc above its ids", 40, usual, "41", "w41"},
      {"idc at the top of the range", OJson(9223372036854775807LL), usual, "31", "w31"},
      {"idc as a huge float", OJson(1e300), usual, "31", "w31"},
      {"a wire id beyond counting", std::nullopt,
       OJson::array(
           {wireOf(3, "7", "L", "12", "L"), wireOf(9223372036854775807LL, "7", "N", "12", "N")}),
       "21", "w21"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters do not fall at a load, so without this reset the 41 of one row would carry over
    // into the next.
    resetIdCountersForTest();
    const auto report = runSync(sim->loadFromJson(documentWith(c.wires, c.idc)));
    ASSERT_EQ(report.entries.size(), 1u) << "the repeated component is left out and reported";
    EXPECT_EQ(sim->circuit().components().size(), 3u);

    // Placing the bulb moves the component counter only, so the wire id asked for next can still
    // bear the same number.
    EXPECT_EQ(sim->placeComponent("bulb", 0, 0), c.component);
    EXPECT_EQ(nextWireId(), c.wire);
  }
}

// Wires under one id, and wires without one (all read "null"), each become a wire of their own:
// the first keeps the id, the others take fresh ones, and every edit by id reaches one wire alone.
TEST_F(SimPersistenceTest, RepeatedAndMissingWireIdsLoadAsWiresOfTheirOwn) {
  // In order these read w1, w1, null, null, w1 and w2. The first of each keeps its id. The second
  // w1 becomes w21, one above component 20, the second null becomes w22 and the text "w1" becomes
  // w23.
  const OJson wires =
      OJson::array({wireOf(1, "7", "L", "12", "L"), wireOf(1, "7", "N", "12", "N"),
                    wireOf(nullptr, "7", "L", "20", "L"), wireOf(nullptr, "7", "N", "20", "N"),
                    wireOf("w1", "12", "L", "20", "N"), wireOf(2, "12", "N", "20", "N")});
  // The second round gives an "idc" at the top of the integer range. It must be ignored, so the
  // same fresh ids are expected from both rounds.
  for (const std::optional<OJson>& idc :
       {std::optional<OJson>(), std::optional<OJson>(9223372036854775807LL)}) {
    SCOPED_TRACE(idc ? idc->dump() : "without idc");
    resetIdCountersForTest();
    const QString text = documentWith(wires, idc);
    // The decoder's own view of the wires, with the repeated ids still in it. It serves to show
    // below that the load changes ids only, and neither order, ends, colour nor style.
    const std::vector<WireData> decoded = ProjectSerializer::decode(text.toStdString()).wires;
    LogCapture log;
    runSync(sim->loadFromJson(text));

    std::vector<std::string> ids = wireIds(sim->circuit().wires());
    EXPECT_EQ(ids, (std::vector<std::string>{"w1", "w21", "null", "w22", "w23", "w2"}));
    EXPECT_TRUE(log.contains("[sim.load] 3 wire(s) took a fresh id"))
        << log.lines().join("\n").toStdString();
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      const WireData& w = sim->circuit().wires()[i];
      EXPECT_EQ(std::tie(w.from, w.to, w.color, w.style),
                std::tie(decoded[i].from, decoded[i].to, decoded[i].color, decoded[i].style));
    }

    // Selecting, recolouring and deleting each wire in turn.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Every turn starts from a fresh load, since the turn before recoloured one wire and deleted
      // it.
      SCOPED_TRACE(i);
      runSync(sim->loadFromJson(text));
      // Read again after each load: the counters stay where the last load left them, so the fresh
      // ids need not be w21 to w23 this time.
      ids = wireIds(sim->circuit().wires());
      const std::string id = ids[i];
      sim->selectWire(id);
      EXPECT_EQ(sim->notifier().scene().selectedWireId, id);
      sim->setWireColor(id, "red");
      for (std::size_t j = 0; j < ids.size(); ++j) {
        EXPECT_EQ(sim->circuit().wires()[j].color == "red", j == i) << j;
      }
      // Deletes whatever is selected, which is the wire chosen above. Had two wires still shared
      // an id, more than one would be missing from the list.
      sim->deleteSel();
      std::vector<std::string> left = ids;
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      EXPECT_EQ(wireIds(sim->circuit().wires()), left);
    }

    // The next save writes the fresh ids.
    runSync(sim->loadFromJson(text));
    // Taken before the save and compared with the decoded file afterwards, so the ids on disk must
    // be the ones the page was using.
    ids = wireIds(sim->circuit().wires());
    runSync(sim->saveProject("Ids"));
    const auto saved = runSync(local->load(ProjectRef::byId("p-ids")));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(wireIds(ProjectSerializer::decode(saved->toStdString()).wires), ids);
  }
}

TEST_F(SimPersistenceTest, ADocumentThatCannotBeOpenedChangesNothing) {
  const std::string a = add("bulb");
  // Gives the page a name, an id and a clean flag, which the failed opens below must leave as they
  // are.
  runSync(sim->saveProject("Mine"));
  sim->circuit().select(a);
  const QString id = sim->overwriteProjectId();

  OJson newer = OJson::parse(document("New", "p-9").toStdString());
  newer["schemaVersion"] = 7;
  // Caught by hand instead of with EXPECT_THROW, because the wording that the user sees is checked
  // too.
  try {
    runSync(sim->loadFromJson(QString::fromStdString(newer.dump())));
    ADD_FAILURE() << "a newer schema must fail";
  } catch (const UnsupportedOperationError& e) {
    EXPECT_STREQ(e.what(),
                 "This project was created with a newer version of Korvane (schema v7). Please "
                 "update the app.");
  }
  EXPECT_THROW(runSync(sim->loadFromJson("not json")), FormatError);
  // A project that does not exist is no error: the load answers with nothing, while the two
  // unreadable texts above throw.
  EXPECT_EQ(runSync(sim->loadProject("Nobody")), std::nullopt);

  EXPECT_EQ(sim->circuit().components().size(), 1u);
  EXPECT_EQ(sim->circuit().selectedId(), a);
  EXPECT_EQ(sim->projectName(), "Mine");
  EXPECT_EQ(sim->overwriteProjectId(), id);
  EXPECT_FALSE(sim->isDirty());
}

// ---- saving -----------------------------------------------------------------------------------

TEST_F(SimPersistenceTest, ASaveFilesTheProjectClearsDirtyRaisesTheRevisionAndFlashesTheName) {
  add("bulb");
  // The revision lives outside the controller, so the test compares it with its earlier value and
  // does not expect a fixed number.
  const long long revision = projectListRevision().value();

  runSync(sim->saveProject("A"));

  const auto rows = runSync(sim->listProjects());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].name, "A");
  EXPECT_EQ(rows[0].projectId, sim->overwriteProjectId());
  EXPECT_EQ(rows[0].components, 1);
  EXPECT_FALSE(sim->isDirty());
  // The dirty flag is kept in two places, the controller and the session-wide notifier, and a save
  // has to clear both.
  EXPECT_FALSE(simIsDirty().value());
  EXPECT_EQ(sim->projectName(), "A");
  EXPECT_EQ(projectListRevision().value(), revision + 1);
  EXPECT_EQ(sim->nameFlashNotifier().value(), "A");
  // The name flashes for 2200 ms: it is still there at 2199 and gone one millisecond later.
  timers.advance(2199);
  EXPECT_EQ(sim->nameFlashNotifier().value(), "A");
  timers.advance(1);
  EXPECT_EQ(sim->nameFlashNotifier().value(), std::nullopt);
}

TEST_F(SimPersistenceTest, ASaveSoonAfterALoadShowsItsNameForTheFullTime) {
  runSync(sim->loadFromJson(document("Loaded", "p-1")));
  // The load's flash would end at 2200 ms, only 200 ms after the save. The save must cancel that
  // end and start its own, so the name lasts until 4200 ms.
  timers.advance(2000);
  runSync(sim->saveProject("Saved"));
  timers.advance(2199);
  EXPECT_EQ(sim->nameFlashNotifier().value(), "Saved");
  timers.advance(1);
  EXPECT_EQ(sim->nameFlashNotifier().value(), std::nullopt);
}

TEST_F(SimPersistenceTest, AFailingSaveLeavesTheProjectDirtyUnderItsFormerName) {
  // Only saving fails in this store, so whatever differs afterwards comes from the failed save.
  // Loading from a text needs no store.
  useStore(std::make_shared<FailingStore>(local));
  runSync(sim->loadFromJson(document("Before", "p-1")));
  sim->togOn("7");
  const long long revision = projectListRevision().value();

  EXPECT_THROW(runSync(sim->saveProject("After")), StorageError);

  EXPECT_TRUE(sim->isDirty());
  EXPECT_EQ(sim->projectName(), "Before");
  EXPECT_EQ(projectListRevision().value(), revision);
  // The flash still shows the load's name because no fake time has passed. A save that flashed its
  // name before writing would show "After".
  EXPECT_EQ(sim->nameFlashNotifier().value(), "Before");
}

TEST_F(SimPersistenceTest, ASilentSaveNeedsANameAndThenSavesUnderIt) {
  add("bulb");
  const long long revision = projectListRevision().value();
  // Without a name the silent save returns without an error and without touching the store, and
  // the project stays dirty.
  runSync(sim->saveProjectSilent());
  EXPECT_TRUE(sim->isDirty());
  EXPECT_EQ(projectListRevision().value(), revision);
  EXPECT_TRUE(runSync(sim->listProjects()).isEmpty());

  // The load brings the name and the id that the silent save then uses, hence the check for
  // p-1.korvan at the end.
  runSync(sim->loadFromJson(document("A", "p-1")));
  sim->togOn("7");
  runSync(sim->saveProjectSilent());
  EXPECT_FALSE(sim->isDirty());
  EXPECT_TRUE(QFile::exists(documentPath("p-1")));
}

TEST_F(SimPersistenceTest, SaveAsNewGivesANewIdThatTheNextSaveReplaces) {
  givenTheProjectSaved();
  // Read in a lambda so that the file is closed again before the later saves run. The bytes are
  // compared, so even rewriting the same circuit in another form would be noticed.
  const QByteArray original = [&] {
    QFile f(documentPath("p-1"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();

  runSync(sim->saveProjectAsNew("Copy"));
  const QString copyId = sim->overwriteProjectId();
  EXPECT_NE(copyId, "p-1");
  EXPECT_EQ(sim->projectName(), "Copy");

  // The change is made after the copy became the open project, so the silent save has to write to
  // the copy and leave p-1.korvan alone.
  sim->togOn("7");
  runSync(sim->saveProjectSilent());
  QFile f(documentPath("p-1"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), original) << "the project opened before stays as it was";
  EXPECT_EQ(runSync(sim->listProjects()).size(), 2);

  // With a project given as target, no new id is made: the page takes over p-1, and the list stays
  // at two.
  runSync(sim->saveProjectAsNew("Over", ProjectRef{"A", QString("p-1")}));
  EXPECT_EQ(sim->overwriteProjectId(), "p-1");
  EXPECT_EQ(runSync(sim->listProjects()).size(), 2) << "saved over p-1";
}

TEST_F(SimPersistenceTest, DeletingRaisesTheRevisionAndLeavesTheOpenCircuit) {
  givenTheProjectSaved();
  const long long revision = projectListRevision().value();

  // Removes the stored project only. The open page keeps its circuit and name and is not marked
  // dirty, although nothing is stored under its id any more.
  runSync(sim->deleteProject("A"));

  EXPECT_TRUE(runSync(sim->listProjects()).isEmpty());
  EXPECT_EQ(projectListRevision().value(), revision + 1);
  EXPECT_EQ(sim->circuit().components().size(), 1u);
  EXPECT_EQ(sim->projectName(), "A");
  EXPECT_FALSE(sim->isDirty());
}

// ---- backups ----------------------------------------------------------------------------------

TEST_F(SimPersistenceTest, TheBackupOfferArrivesAfterTheLoadWithItsFiveFields) {
  givenTheProjectSaved();
  const QString path = writeBackup("p-1", backupBody("A (other device)", "p-1"));

  runSync(sim->loadProject("A"));
  EXPECT_EQ(sim->backupOfferNotifier().value(), std::nullopt) << "the load does not wait";
  finishBackupCheck();

  const auto offer = sim->backupOfferNotifier().value();
  ASSERT_TRUE(offer.has_value());
  EXPECT_EQ(offer->projectId, "p-1");
  EXPECT_EQ(offer->backupPath, path);
  // The time comes from the "savedAt" in the backup, not from its file name, which is an hour
  // earlier.
  EXPECT_EQ(offer->savedAt, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));
  EXPECT_EQ(offer->backupName, "A (other device)");
  EXPECT_EQ(offer->currentName, "A");
}

TEST_F(SimPersistenceTest, MissingOrUnreadableBackupFieldsHaveTheirFallbacks) {
  OJson body = backupBody("First", "p-1");
  // A time that cannot be read is replaced by the clock's present time, so the backup is still
  // offered.
  body["savedAt"] = "yesterday";
  givenABackupOffered(body);
  finishBackupCheck();
  ASSERT_TRUE(sim->backupOfferNotifier().value().has_value());
  EXPECT_EQ(sim->backupOfferNotifier().value()->savedAt.toMSecsSinceEpoch(), clock.nowMs());

  body.erase("name");
  // Writes to the same path as before, so there is one backup with new contents and not a second
  // one to choose from.
  writeBackup("p-1", body);
  runSync(sim->loadProject("A"));
  finishBackupCheck();
  EXPECT_EQ(sim->backupOfferNotifier().value()->backupName, "");

  body["name"] = 5;  // not a text: the check ends and the offer stays as it was
  body["savedAt"] = "2023-11-14T22:13:20Z";
  writeBackup("p-1", body);
  // Each load starts a new search. The offer left from the last one is what remains on show when
  // this search ends early.
  runSync(sim->loadProject("A"));
  finishBackupCheck();
  EXPECT_EQ(sim->backupOfferNotifier().value()->backupName, "");
  EXPECT_EQ(sim->backupOfferNotifier().value()->savedAt.toMSecsSinceEpoch(), clock.nowMs());
}

TEST_F(SimPersistenceTest, AnOfferArrivingAfterTheControllerWasDisposedIsDropped) {
  givenTheProjectSaved();
  writeBackup("p-1", backupBody("B", "p-1"));
  runSync(sim->loadProject("A"));
  // Disposed after the load has scheduled the search but before it runs, so the result arrives at
  // a controller that must no longer take it.
  sim->dispose();
  finishBackupCheck();
  EXPECT_EQ(sim->backupOfferNotifier().value(), std::nullopt);

  runSync(sim->loadProject("A"));
  // Goes one step further: the controller is destroyed while a search is pending. No check
  // follows, since the point is that the remaining steps end without reaching the destroyed
  // object.
  sim.reset();  // the page closed
  finishBackupCheck();
}

TEST_F(SimPersistenceTest, RestoringOpensTheBackupUnderItsNameDirtyAndRemovesTheBackups) {
  givenABackupOffered(backupBody("A (backup)", "p-1"));
  finishBackupCheck();
  ASSERT_TRUE(sim->backupOfferNotifier().value().has_value());

  runSync(sim->restoreBackup());

  EXPECT_TRUE(sim->circuit().components().empty()) << "the backup's circuit";
  EXPECT_EQ(sim->projectName(), "A (backup)");
  EXPECT_EQ(sim->projectNameNotifier().value(), "A (backup)");
  EXPECT_TRUE(sim->isDirty());
  EXPECT_EQ(sim->backupOfferNotifier().value(), std::nullopt);
  // Restoring takes the backup into the project's own document, so the file is no longer needed.
  // If it stayed, the next search would offer it again.
  EXPECT_FALSE(runSync(local->hasBackupFor("p-1")));
  EXPECT_TRUE(runSync(local->load("A (backup)")).has_value()) << "the local document replaced";
  // One row shows that the restored text replaced p-1 under its new name and did not become a
  // second project.
  EXPECT_EQ(runSync(sim->listProjects()).size(), 1);
  finishBackupCheck();
  EXPECT_EQ(sim->backupOfferNotifier().value(), std::nullopt) << "nothing offered again";
}

TEST_F(SimPersistenceTest, RestoringABackupWithoutANameLeavesTheProjectNamedEmpty) {
  OJson body = backupBody("x", "p-1");
  // A missing name is not an error when restoring: the project ends up with an empty name instead
  // of keeping "A".
  body.erase("name");
  givenABackupOffered(body);
  finishBackupCheck();
  runSync(sim->restoreBackup());
  EXPECT_EQ(sim->projectName(), "");
  EXPECT_TRUE(sim->isDirty());
}

TEST_F(SimPersistenceTest, AFailingRestoreIsLoggedAndReportedButNotRaised) {
  std::vector<QString> reports;
  // Takes the place of the default error report for this test. The fixture's TearDown resets the
  // hook, so the reference to the local vector does not outlive the test.
  ErrorHooks::setHandler([&](std::exception_ptr e) { reports.push_back(describeException(e)); });
  givenABackupOffered(backupBody("B", "p-1"));
  finishBackupCheck();
  const QString path = sim->backupOfferNotifier().value()->backupPath;
  // The backup disappears between the offer and the answer, which makes reading it the first step
  // that fails.
  QFile::remove(path);
  LogCapture log;

  EXPECT_NO_THROW(runSync(sim->restoreBackup()));

  // the report names no path, which holds the home folder and the account's user id
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "The backup of the project could not be read");
  EXPECT_TRUE(log.contains("[local_store] Cannot read the backup ") &&
              log.contains(QFileInfo(path).fileName()))
      << log.lines().join("\n").toStdString();
  EXPECT_EQ(sim->projectName(), "A") << "nothing before the failing step changed it";
  // The offer stays after a failed restore, so the user can still answer it, for instance by
  // discarding it.
  EXPECT_TRUE(sim->backupOfferNotifier().value().has_value());
}

TEST_F(SimPersistenceTest, DiscardingClearsTheOfferEvenWithNoBackupLeft) {
  givenABackupOffered(backupBody("B", "p-1"));
  finishBackupCheck();
  // With the file already gone there is nothing to delete, and discarding must still take the
  // offer off the page.
  QFile::remove(sim->backupOfferNotifier().value()->backupPath);

  runSync(sim->discardBackup());

  EXPECT_EQ(sim->backupOfferNotifier().value(), std::nullopt);
  EXPECT_EQ(sim->projectName(), "A");
}

// Restore and Discard answered after a newer backup was kept while the offer was open (activation
// or the drain kept another text): the newer one stays and is offered next.
TEST_F(SimPersistenceTest, RestoreAndDiscardLeaveABackupKeptWhileTheOfferWasOpen) {
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restore" : "discard");
    // The second round needs an empty folder. The newer backup left by the first would otherwise
    // be found and offered from the start.
    QDir(partition()).removeRecursively();
    useStore(makeStorage());
    givenABackupOffered(backupBody("Offered", "p-1"));
    finishBackupCheck();
    const auto offer = sim->backupOfferNotifier().value();
    ASSERT_TRUE(offer);
    // Dated one second before the clock's time, where the offered one is an hour old, so it counts
    // as the newest.
    const QString newer =
        partition() + "/p-1.local-backup-" + QString::number(kNowMs - 1000) + ".json";
    QFile file(newer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(backupBody("Newer", "p-1").dump()));
    // Closed by hand because the object lives until the end of the round, and the contents must be
    // on disk before the store looks for them.
    file.close();

    if (restore) {
      runSync(sim->restoreBackup());
      EXPECT_EQ(sim->projectName(), "Offered");
    } else {
      runSync(sim->discardBackup());
    }
    // No load comes in between: answering the offer has itself started another search, and this
    // lets it finish.
    finishBackupCheck();

    EXPECT_FALSE(QFile::exists(offer->backupPath));
    // Only the file named in the offer may go. Deleting all backups of the project would also lose
    // this one, which the user has not seen yet.
    EXPECT_TRUE(QFile::exists(newer));
    const auto next = sim->backupOfferNotifier().value();
    ASSERT_TRUE(next) << "the newer backup is offered next";
    EXPECT_EQ(next->backupPath, newer);
    EXPECT_EQ(next->backupName, "Newer");
  }
}

TEST_F(SimPersistenceTest, BackupsAreReachedThroughAWrappingStoresLocalStore) {
  givenTheProjectSaved();
  writeBackup("p-1", backupBody("B", "p-1"));
  // The controller gets a store that is not itself a LocalSaveStorage, so both the offer and the
  // discard have to go through the wrapper.
  useStore(std::make_shared<FailingStore>(local));
  runSync(sim->loadProject("A"));
  finishBackupCheck();
  ASSERT_TRUE(sim->backupOfferNotifier().value().has_value());

  runSync(sim->discardBackup());

  EXPECT_FALSE(runSync(local->hasBackupFor("p-1")));
  EXPECT_EQ(sim->backupOfferNotifier().value(), std::nullopt);
}

TEST_F(SimPersistenceTest, WithoutALocalStoreNoBackupIsOffered) {
  useStore(nullptr);
  // Written to the folder directly, so a backup does exist there, and only the missing store keeps
  // it from being offered.
  writeBackup("p-1", backupBody("B", "p-1"));
  runSync(sim->loadFromJson(document("A", "p-1")));
  finishBackupCheck();
  EXPECT_EQ(sim->backupOfferNotifier().value(), std::nullopt);
  runSync(sim->discardBackup());  // nothing offered: nothing to do
  EXPECT_TRUE(QDir(partition()).entryList(QDir::Files).size() == 1);
}

// ---- a move of the open project's text --------------------------------------------------------

// A store that moves a project's text to another id as the cloud-mirrored one does when a derived
// id turns out another project's: the text goes to the new id, the old id then holds another
// project, and every holder is told.
class MovingStore final : public SaveStorage {
 public:
  explicit MovingStore(std::shared_ptr<LocalSaveStorage> local) : local_(std::move(local)) {}

  void move(const QString& oldId, const QString& newId, const QString& newName,
            const QString& otherText) {
    // Read before anything is written, since saving the other project's text below replaces the
    // document at the old id.
    const auto text = runSync(local_->load(ProjectRef::byId(oldId)));
    ASSERT_TRUE(text);
    OJson doc = OJson::parse(text->toStdString());
    doc["projectId"] = newId.toStdString();
    doc["name"] = newName.toStdString();
    runSync(saveText(*local_, QString::fromStdString(doc.dump())));
    runSync(saveText(*local_, otherText));
    // The entry is added before the count is raised, because raising it tells the listeners at
    // once and they then ask movesSince for what is new. The first move gets number 1, so a holder
    // that has seen 0 receives it.
    moves_.append({count_.value() + 1, oldId, newId, newName});
    count_.setValue(count_.value() + 1);
  }

  // The store gives the project a name of its own ("(2)") and tells its holders, as a move to
  // the same id.
  void renameInPlace(const QString& id, const QString& newName) {
    runSync(local_->rename(ProjectRef::byId(id), newName));
    // Old and new id are equal, so a listener sees an ordinary move in which only the name
    // differs.
    moves_.append({count_.value() + 1, id, id, newName});
    count_.setValue(count_.value() + 1);
  }

  QCoro::Task<QList<ProjectMeta>> list() override { return listAll(); }
  QCoro::Task<QList<ProjectMeta>> listAll() override {
    auto rows = co_await local_->listAll();
    // Stamps each row with the number of moves made so far. A reference built from the row can
    // then be told apart from the moves that came after it.
    for (auto& row : rows) row.movesSeen = count_.value();
    co_return rows;
  }
  // Passes the reference on as it is, as save does too. An old reference would reach whatever
  // project the old id names now, so the controller has to follow the moves itself.
  QCoro::Task<std::optional<QString>> load(ProjectRef p) override { return local_->load(p); }
  QCoro::Task<void> save(ProjectRef p, QString text) override { return local_->save(p, text); }
  QCoro::Task<void> remove(ProjectRef p) override { return local_->remove(p); }
  QCoro::Task<void> rename(ProjectRef p, QString to) override { return local_->rename(p, to); }
  QCoro::Task<QString> duplicate(ProjectRef p) override { return local_->duplicate(p); }
  ValueNotifier<SyncStatusMap>& syncStatusNotifier() override {
    return local_->syncStatusNotifier();
  }
  ValueNotifier<std::uint64_t>& moveCountNotifier() override { return count_; }
  QList<ProjectMove> movesSince(std::uint64_t count) const override {
    QList<ProjectMove> since;
    for (const auto& m : moves_) {
      // Strictly greater: a holder that has seen 1 gets the moves from 2 on and does not apply the
      // same one twice.
      if (m.count > count) since.append(m);
    }
    return since;
  }
  QCoro::Task<std::optional<BackupFound>> findNewestBackup(QString id) override {
    return local_->findNewestBackup(id);
  }
  QCoro::Task<void> deleteBackupsFor(QString id) override { return local_->deleteBackupsFor(id); }
  QCoro::Task<void> discardBackup(ProjectRef p, QString path) override {
    // A reference older than a move of its id is refused before the local store is asked, because
    // the backups under that id may now belong to another project.
    if (moveOfReference(moves_, p)) throw ProjectMovedError("moved");
    return local_->discardBackup(p, path);
  }
  LocalSaveStorage* localStore() override { return local_.get(); }

 private:
  std::shared_ptr<LocalSaveStorage> local_;
  // Equals the number of moves made, and the newest entry of moves_ bears the same number.
  ValueNotifier<std::uint64_t> count_{0};
  QList<ProjectMove> moves_;
};

class OpenProjectMovesTest : public SimPersistenceTest {
 protected:
  std::shared_ptr<SaveStorage> makeStorage() override {
    // Called for what it sets up, the clock and local, and its result is dropped. It must come
    // first, since the wrapper copies local.
    SimPersistenceTest::makeStorage();
    moving = std::make_shared<MovingStore>(local);
    return moving;
  }
  OJson fileJson(const QString& id) const {
    QFile file(documentPath(id));
    // A broken file gives a discarded JSON value instead of an exception and a missing one gives
    // null, so a test fails on its comparison and is not cut short.
    return file.open(QIODevice::ReadOnly)
               ? OJson::parse(file.readAll().toStdString(), nullptr, false)
               : OJson();
  }
  const QString derived = QStringLiteral("aaaaaaaa-1111-4111-8111-111111111111");
  const QString fresh = QStringLiteral("0f0f0f0f-2222-4333-8444-555555555555");
  std::shared_ptr<MovingStore> moving;
};

// The page follows: its next save lands on the moved project, under the name the moved document
// bears, and the project now under the old id keeps its text; edits and history stay.
TEST_F(OpenProjectMovesTest, AnOpenPageSavesOnTheMovedProjectNeverOverTheOldId) {
  // Saved straight into the local store, past the controller, so the page has not seen the project
  // before it is loaded.
  runSync(saveText(*local, document("Victim upper", derived.toStdString())));
  runSync(sim->loadProject(ProjectRef::byId(derived)));
  sim->placeComponent("bulb", 50, 0);
  ASSERT_TRUE(sim->isDirty());
  const std::size_t undo = Access::undoDepth(*sim);
  const QString other = document("Other project", derived.toStdString());

  // The move reaches the page within this call, through the count's listeners. The checks right
  // below need no timers or events.
  moving->move(derived, fresh, "Victim upper (2)", other);

  EXPECT_EQ(sim->overwriteProjectId(), fresh);
  EXPECT_EQ(sim->projectName(), QString("Victim upper (2)"));
  EXPECT_TRUE(sim->isDirty());
  EXPECT_EQ(Access::undoDepth(*sim), undo);

  runSync(sim->saveProjectSilent());
  // The heart of the test: had the page kept its old id, this save would have overwritten the
  // other project.
  EXPECT_EQ(fileJson(derived), OJson::parse(other.toStdString())) << "the other project kept";
  EXPECT_EQ(fileJson(fresh)["projectId"], fresh.toStdString());
  EXPECT_EQ(fileJson(fresh)["name"], "Victim upper (2)");
  // Two components: the bulb from the document and the one placed before the move.
  EXPECT_EQ(fileJson(fresh)["comps"].size(), 2u) << "the page's edit";
}

// The page looks for backups again under the new id: the old id's are the other project's.
TEST_F(OpenProjectMovesTest, BackupsAreLookedForAgainUnderTheNewId) {
  runSync(saveText(*local, document("Victim upper", derived.toStdString())));
  writeBackup(derived, backupBody("Other's backup", derived.toStdString()));
  runSync(sim->loadProject(ProjectRef::byId(derived)));
  finishBackupCheck();
  ASSERT_TRUE(sim->backupOfferNotifier().value());
  EXPECT_EQ(sim->backupOfferNotifier().value()->projectId, derived);

  // Put there before the move, so that the search which the move starts can find it under the new
  // id.
  writeBackup(fresh, backupBody("Mine", fresh.toStdString()));
  moving->move(derived, fresh, "Victim upper", document("Other project", derived.toStdString()));
  finishBackupCheck();

  const auto offer = sim->backupOfferNotifier().value();
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->projectId, fresh);
  EXPECT_EQ(offer->backupName, "Mine");
}

// A name the store gave the open project reaches the page: its next save keeps that name rather
// than writing the old one back beside another project of that name.
TEST_F(OpenProjectMovesTest, ANameTheStoreGaveTheOpenProjectIsTheOneItsNextSaveKeeps) {
  runSync(saveText(*local, document("Victim upper", fresh.toStdString())));
  runSync(sim->loadProject(ProjectRef::byId(fresh)));
  // Leaves the page with an unsaved edit, so the silent save below has to write the new name and
  // the page's own change together.
  sim->placeComponent("bulb", 50, 0);

  moving->renameInPlace(fresh, "Victim upper (2)");

  EXPECT_EQ(sim->projectName(), QString("Victim upper (2)"));
  runSync(sim->saveProjectSilent());
  EXPECT_EQ(fileJson(fresh)["name"], "Victim upper (2)");
  EXPECT_EQ(fileJson(fresh)["comps"].size(), 2u) << "the page's edit";
}

// "Discard it" answered after a move took the offer's id deletes nothing there: the backups under
// the old id are now the other project's.
TEST_F(OpenProjectMovesTest, ADiscardAnsweredAfterTheMoveDeletesNoBackupOfTheOtherProject) {
  runSync(saveText(*local, document("Victim upper", derived.toStdString())));
  writeBackup(derived, backupBody("Victim's offline edit", derived.toStdString()));
  runSync(sim->loadProject(ProjectRef::byId(derived)));
  finishBackupCheck();
  ASSERT_TRUE(sim->backupOfferNotifier().value());

  // given the move, and a backup of the other project under the old id, before the page looked
  // again for its own
  moving->move(derived, fresh, "Victim upper", document("Other project", derived.toStdString()));
  // Has the same path as the backup that was offered, since writeBackup uses a fixed time. The
  // path alone cannot tell the two apart, so the discard must notice that the project has moved.
  writeBackup(derived, backupBody("Other's backup", derived.toStdString()));
  // The search that the move started has not run yet, so the page still shows the offer with its
  // old id.
  ASSERT_EQ(sim->backupOfferNotifier().value()->projectId, derived);

  // For a reference older than the move, the store answers ProjectMovedError. The call must end
  // without raising it here and without deleting the file.
  runSync(sim->discardBackup());

  EXPECT_TRUE(runSync(local->hasBackupFor(derived)));
}

// A card read before the move opens the moved project, read afresh, never what the old id names
// now; a move of another project leaves the page alone.
TEST_F(OpenProjectMovesTest, ACardReadBeforeTheMoveOpensTheMovedProject) {
  runSync(saveText(*local, document("Victim upper", derived.toStdString())));
  // These rows are read before any move and so bear a movesSeen of 0, which marks them as older
  // than the move below.
  const auto rows = runSync(moving->listAll());
  ASSERT_EQ(rows.size(), 1);
  // The document handed on still bears the old id. Taking it after the move would leave the page
  // on that id, so the load has to pass over it and read the moved project.
  const auto decoded = std::make_shared<const ProjectData>(
      ProjectSerializer::decode(document("Victim upper", derived.toStdString()).toStdString()));

  moving->move(derived, fresh, "Victim upper", document("Other project", derived.toStdString()));
  runSync(sim->loadProject(ProjectRef::of(rows[0]), decoded));

  EXPECT_EQ(sim->overwriteProjectId(), fresh);
  EXPECT_EQ(sim->projectName(), QString("Victim upper"));

  // Rows read now have seen the move, so the same old id is taken at its word and opens the
  // project that lies there today.
  const auto after = runSync(moving->listAll());
  // Looked up by id, because the order in which the store lists the two projects is not what is
  // tested here.
  const auto other = std::find_if(after.begin(), after.end(),
                                  [&](const ProjectMeta& r) { return r.projectId == derived; });
  ASSERT_NE(other, after.end());
  runSync(sim->loadProject(ProjectRef::of(*other)));
  EXPECT_EQ(sim->overwriteProjectId(), derived)
      << "a card read after the move opens what it showed";
  EXPECT_EQ(sim->projectName(), QString("Other project"));
}

}  // namespace
}  // namespace korvane
