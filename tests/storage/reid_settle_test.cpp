// A project the sync moves to another id takes what is its own along: its conflict backups go with
// its text, so the project that comes to hold the old id is never offered them, also when the
// move stopped halfway. Each id is settled once at a time and only the text that was compared
// moves; an act that waited behind a settle asks again whether its project is still there.
#include <QDir>
#include <QRegularExpression>
#include <QUuid>
#include <atomic>
#include <functional>
#include <optional>

#include "core/uuid.h"
#include "data/storage/internal/local_store_sync_access.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "engine/errors.h"
#include "storage/composite_store_fixture.h"
#include "support/file_operation_stop.h"
#include "support/qt/held_traffic.h"
#include "support/ui_thread_listings.h"

namespace korvane::testing {
namespace {

const QString kTwin = QStringLiteral("AAAAAAAA-1111-4111-8111-111111111111");
const QString kDerived = QStringLiteral("aaaaaaaa-1111-4111-8111-111111111111");
const QString kVictim = QStringLiteral("Victim upper");
const QString kOther = QStringLiteral("Other project");

// Sets *done once the task ended (its failure, if any, is dropped).
template <typename T>
QCoro::Task<void> flagWhenDone(QCoro::Task<T> task, bool* done) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
  *done = true;
}

// A duplicate through the card: *refusal gets a ProjectMovedError's text, *copied anything else.
QCoro::Task<void> duplicateThrough(std::shared_ptr<CompositeSaveStorage> store, ProjectRef card,
                                   std::optional<QString>* refusal, bool* copied) {
  try {
    co_await store->duplicate(card);
    *copied = true;
  } catch (const ProjectMovedError& e) {
    *refusal = QString::fromUtf8(e.what());
  } catch (...) {
    *copied = true;  // anything but the refusal is wrong
  }
}

// Runs an action once, on the thread that reached it, at the first store file operation
// (file_write.h) for which when() holds; the hook it replaces is back once it ends.
class OnceAtFileOperation {
 public:
  OnceAtFileOperation(std::function<bool()> when, std::function<void()> action) {
    when_() = std::move(when);
    action_() = std::move(action);
    ran_ = false;
    previous_ = setFileOperationHookForTests(&reached);
  }
  ~OnceAtFileOperation() {
    setFileOperationHookForTests(previous_);
    when_() = {};
    action_() = {};
  }
  OnceAtFileOperation(const OnceAtFileOperation&) = delete;
  OnceAtFileOperation& operator=(const OnceAtFileOperation&) = delete;
  bool ran() const { return ran_; }

 private:
  static std::function<bool()>& when_() {
    static std::function<bool()> when;
    return when;
  }
  static std::function<void()>& action_() {
    static std::function<void()> action;
    return action;
  }
  static void reached() {
    if (ran_ || !when_() || !when_()()) return;
    ran_ = true;
    action_()();
  }
  static inline std::atomic<bool> ran_{false};
  FileOperationHook previous_ = nullptr;
};

// Runs an action once, on the listing's thread, at the first folder listing of the store after
// arm().
class OnceAtListing {
 public:
  explicit OnceAtListing(std::function<void()> action) {
    action_() = std::move(action);
    armed_ = false;
    ran_ = false;
    project_files::listingHookForTests = &reached;
  }
  ~OnceAtListing() {
    project_files::listingHookForTests = nullptr;
    action_() = {};
  }
  OnceAtListing(const OnceAtListing&) = delete;
  OnceAtListing& operator=(const OnceAtListing&) = delete;
  void arm() { armed_ = true; }
  bool ran() const { return ran_; }

 private:
  static std::function<void()>& action_() {
    static std::function<void()> action;
    return action;
  }
  static void reached(const QString&) {
    if (!armed_.exchange(false)) return;
    action_()();
    ran_ = true;
  }
  static inline std::atomic<bool> armed_{false};
  static inline std::atomic<bool> ran_{false};
};

class ReIdSettleTest : public CompositeStoreTest {
 protected:
  // The id each backup file here is under, by the name the text in it bears.
  QMultiMap<QString, QString> backupsByName() const {
    QMultiMap<QString, QString> found;
    for (const QString& name : files(folder())) {
      const qsizetype mark = name.indexOf(".local-backup-");
      if (mark < 0) continue;
      const Json body = Json::parse(readFile(name, folder()).toStdString(), nullptr, false);
      found.insert(QString::fromStdString(body.value("name", "")), name.left(mark));
    }
    return found;
  }
  // A conflict backup of the text under id, an hour old.
  void givenBackup(const QString& id, const QString& text) {
    writeFile(project_files::backupName(id, backend.clock.nowMs() - 3600 * 1000), text.toUtf8(),
              folder());
  }
  std::optional<QString> offeredName(const QString& id) {
    const auto found = runSync(local->findNewestBackup(id));
    if (!found) return std::nullopt;
    const Json body = Json::parse(found->text.toStdString(), nullptr, false);
    return QString::fromStdString(body.value("name", ""));
  }

  // An earlier build's re-id: the victim already under the derived id with the record it left,
  // and the backend's row there another project's. Listed before mirroring starts.
  QList<ProjectMeta> givenEarlierBuildsReIdOfAnotherProjectsId() {
    store->deactivateCloud();
    otherDeviceUploads(kDerived, doc(kOther, kDerived));
    writeDoc(fileOf(kDerived), doc(kVictim, kDerived), folder());
    writeFile(kDerived + ".sync", encodeReIdRecord(kDerived, kTwin), folder());
    return runSync(store->listAll());
  }
  // The victim's id once it moved away from the derived id.
  QString victimId() {
    for (const ProjectMeta& row : runSync(local->listAll())) {
      if (row.name.startsWith(kVictim)) return row.projectId.value_or(QString());
    }
    return {};
  }
  // What the moves leave: the victim once, under an id of its own, "Other project" in D here and
  // on the backend, and each one's backups with it alone.
  void expectEachKeepsItsOwn(const std::optional<Json>& otherRow) {
    const QString victim = victimId();
    EXPECT_FALSE(victim.isEmpty());
    EXPECT_NE(victim, kDerived);
    EXPECT_EQ(documentIds().size(), 2) << documentIds().join(", ").toStdString();
    EXPECT_EQ(fileJson(kDerived)["name"], kOther.toStdString());
    EXPECT_EQ(cloudRow(kDerived), otherRow) << "untouched";
    EXPECT_NE(offeredName(kDerived), std::optional<QString>(kVictim));
    EXPECT_FALSE(runSync(local->hasBackupFor(kDerived)));
  }

  // Releases the first request ready to be answered, if any; counts the downloads of D's body.
  void releaseOne(HeldTraffic& traffic) {
    const auto ready = traffic.ready();
    if (ready.empty()) return;
    const RecordedRequest request = backend.fake.held()[ready.front()].request;
    traffic.release(ready.front());
    if (request.method == "GET" && request.param("id") == "eq." + kDerived &&
        request.param("select").contains("body")) {
      ++bodiesOfD;
    }
  }
  // Answers the requests held in the order they arrive while the event loop runs, until done().
  bool releaseUntil(HeldTraffic& traffic, const std::function<bool()>& done) {
    return waitUntil(
        [&] {
          if (done()) return true;
          releaseOne(traffic);
          return done();
        },
        std::chrono::seconds(20));
  }

  // Answers the held requests in the order they arrive until done(); then() runs once, between
  // the handling and the answer of the first download of D's body.
  bool releaseUntil(HeldTraffic& traffic, const std::function<bool()>& done,
                    const std::function<void()>& atBodyOfD) {
    bool armed = false;
    return waitUntil(
        [&] {
          if (done()) return true;
          const auto ready = traffic.ready();
          if (ready.empty()) return false;
          const RecordedRequest request = backend.fake.held()[ready.front()].request;
          const bool bodyOfD = request.method == "GET" && request.param("id") == "eq." + kDerived &&
                               request.param("select").contains("body");
          if (bodyOfD && !armed) {
            armed = true;
            traffic.release(ready.front(), atBodyOfD);
          } else {
            traffic.release(ready.front());
          }
          return done();
        },
        std::chrono::seconds(20));
  }
  // Activates with the requests held and answered in turn; arm() runs at the first download of
  // D's body, before the answer.
  void activateArmingAtBodyOfD(const std::function<void()>& arm) {
    std::optional<HeldTraffic> traffic(std::in_place, backend.fake);
    bool activated = false;
    auto activation = flagWhenDone(store->activateCloud(cloud), &activated);
    ASSERT_TRUE(releaseUntil(
        *traffic, [&] { return activated; }, arm));
  }
  // The folder and the backend emptied, and a store that mirrors nothing yet, for the next case.
  void clearForNextCase() {
    store->deactivateCloud();
    store = makeStore(cloud);
    store->deactivateCloud();
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
    backend.fake.clearRows("projects");
  }
  QStringList moveRecords() const {
    return files(folder()).filter(QRegularExpression(QStringLiteral("\\.move$")));
  }

  int bodiesOfD = 0;
};

// Every kind of move takes the backups of the id it leaves along with the text.
TEST_F(ReIdSettleTest, BackupsGoWithTheMovedText) {
  const struct {
    const char* what;
    // Sets the folder and backend up; gives the id whose backup the victim's text has.
    std::function<QString()> given;
    // Runs what moves the text.
    std::function<void()> move;
  } cases[] = {
      {"the pass gives an older version's id a fresh one",
       [&] {
         store->deactivateCloud();
         writeDoc(kTwin + ".korvan", doc(kVictim, kTwin), folder());
         return kTwin;
       },
       [&] { runSync(local->listAll()); }},
      {"a proven re-id takes the text to the derived id",
       [&] {
         store->deactivateCloud();
         writeDoc(kTwin + ".korvan", doc(kVictim, kTwin), folder());
         return victimId();  // the fresh id the pass gave it
       },
       [&] {
         runSync(store->activateCloud(cloud));
         settle();
       }},
      {"an earlier build's re-id of another project's id",
       [&] {
         givenEarlierBuildsReIdOfAnotherProjectsId();
         return kDerived;
       },
       [&] {
         runSync(store->activateCloud(cloud));
         runSync(store->list());
         settle();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString from = c.given();
    givenBackup(from, doc(kVictim, from));

    c.move();

    const QString to = victimId();
    ASSERT_NE(to, from);
    EXPECT_EQ(backupsByName().values(kVictim), QStringList{to});
    EXPECT_EQ(offeredName(to), kVictim);
    EXPECT_FALSE(offeredName(from)) << "the old id offers nothing of the moved text";
    // Restored, it is the project it went with, under that project's id.
    const auto backup = runSync(store->findNewestBackup(to));
    ASSERT_TRUE(backup);
    ProjectRef moved = ProjectRef::byId(to);
    moved.movesSeen = store->moveCount();
    runSync(store->restoreBackup(moved, backup->path));
    EXPECT_EQ(fileJson(to)["projectId"], to.toStdString());
    EXPECT_EQ(fileJson(to)["name"], QString(kVictim).toStdString());

    clearForNextCase();
  }
}

// A move to an own id stopped at any of its file steps (its record's included) loses no backup: the
// next start finishes the move or undoes it, and the backup ends with the victim's text, never
// under the id that "Other project" comes to hold.
TEST_F(ReIdSettleTest, AMoveStoppedAnywhereKeepsTheBackupsWithTheText) {
  for (int stopAt = 1; stopAt <= 18; ++stopAt) {
    SCOPED_TRACE(stopAt);
    givenEarlierBuildsReIdOfAnotherProjectsId();
    givenBackup(kDerived, version(kVictim, kDerived, 5));
    const auto otherRow = cloudRow(kDerived);
    {
      const FileOperationStop stop(stopAt, FileOperationStop::Until::forGood);
      try {
        runSync(store->activateCloud(cloud));
      } catch (const StorageError&) {
      }
    }
    // the next start
    store->deactivateCloud();
    store = makeStore(cloud);
    runSync(store->activateCloud(cloud));
    runSync(store->list());
    settle();
    runSync(store->list());
    settle();

    expectEachKeepsItsOwn(otherRow);
    EXPECT_EQ(backupsByName().values(kVictim), QStringList{victimId()}) << "kept, and with it";
    EXPECT_EQ(offeredName(victimId()), kVictim);
    for (const QString& name : files(folder())) {
      const Json record = Json::parse(readFile(name, folder()).toStdString(), nullptr, false);
      EXPECT_FALSE(name.endsWith(".sync") && record.contains("movedFrom")) << "finished";
      EXPECT_FALSE(name.endsWith(".move")) << "finished";
    }

    store->deactivateCloud();
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
    backend.fake.clearRows("projects");
  }
}

// A record of a re-id not yet proven whose document is gone holds the derived id's row out of
// no pull: it goes, and the row is pulled.
TEST_F(ReIdSettleTest, APendingRecordWithoutItsDocumentIsDropped) {
  store->deactivateCloud();
  writeDoc(kTwin + ".korvan", doc(kVictim, kTwin), folder());
  const QString fresh = victimId();
  ASSERT_TRUE(exists(fresh + ".sync", folder()));
  QFile::remove(folder() + "/" + fileOf(fresh));  // another program deleted it
  otherDeviceUploads(kDerived, doc(kOther, kDerived));

  runSync(store->activateCloud(cloud));
  runSync(store->list());

  EXPECT_FALSE(exists(fresh + ".sync", folder()));
  EXPECT_EQ(documentIds(), QStringList{kDerived});
  EXPECT_EQ(fileJson(kDerived)["name"], kOther.toStdString());
}

// Two settles of one earlier build's record: the first moves the victim to an id of its own and
// the pull then brings "Other project" into D; the second, started from another listing while
// the first was under way, never moves what D holds by the time it could act.
TEST_F(ReIdSettleTest, ASecondSettleOfTheSameRecordNeverMovesWhatThePullBroughtIn) {
  givenEarlierBuildsReIdOfAnotherProjectsId();
  const auto otherRow = cloudRow(kDerived);
  const std::uint64_t moves = store->moveCount();
  LocalStoreSyncAccess access(*local);
  std::optional<HeldTraffic> traffic(std::in_place, backend.fake);
  // The naming turns go: the test's, the first settle's, the test's again, the second's.
  std::optional<LocalStoreSyncAccess::NamingTurn> first(runSync(access.takeNamingTurn()));
  bool activated = false;
  auto activation = flagWhenDone(store->activateCloud(cloud), &activated);
  ASSERT_TRUE(releaseUntil(*traffic, [&] { return bodiesOfD == 1; }))
      << "the first settle read both texts";
  auto secondTurn = access.takeNamingTurn();
  bool listed = false;
  auto listing = flagWhenDone(store->list(), &listed);
  // The second settle reads both texts too, or (one settle per id) the listing ends at once.
  ASSERT_TRUE(releaseUntil(*traffic, [&] { return listed || bodiesOfD == 2; }));

  // The first settle moves the victim; the rest of activation pulls "Other project" into D.
  first.reset();
  std::optional<LocalStoreSyncAccess::NamingTurn> second(runSync(std::move(secondTurn)));
  ASSERT_TRUE(releaseUntil(*traffic, [&] { return activated; }));
  ASSERT_EQ(fileJson(kDerived)["name"], kOther.toStdString());
  second.reset();
  ASSERT_TRUE(releaseUntil(*traffic, [&] { return listed; }));
  traffic.reset();
  settle();

  expectEachKeepsItsOwn(otherRow);
  EXPECT_EQ(store->movesSince(moves).size(), 1);
  EXPECT_EQ(runSync(store->listAll()).size(), 2) << "no copy of either";
}

// A duplicate asked for before a settle moved its project, and queued behind it, makes no copy
// of whatever the old id holds by its turn.
TEST_F(ReIdSettleTest, ADuplicateQueuedBehindASettleCopiesNothing) {
  const auto rows = givenEarlierBuildsReIdOfAnotherProjectsId();
  ASSERT_EQ(rows.size(), 1);
  const ProjectRef card = ProjectRef::of(rows[0]);
  LocalStoreSyncAccess access(*local);
  std::optional<HeldTraffic> traffic(std::in_place, backend.fake);
  std::optional<LocalStoreSyncAccess::NamingTurn> held(runSync(access.takeNamingTurn()));
  bool activated = false;
  auto activation = flagWhenDone(store->activateCloud(cloud), &activated);
  ASSERT_TRUE(releaseUntil(*traffic, [&] { return bodiesOfD == 1; }));
  std::optional<QString> refusal;
  bool copied = false;
  auto duplicating = duplicateThrough(store, card, &refusal, &copied);

  held.reset();
  ASSERT_TRUE(releaseUntil(*traffic, [&] { return activated && (refusal || copied); }));
  traffic.reset();
  settle();

  EXPECT_FALSE(copied);
  EXPECT_EQ(refusal, "'Victim upper' moved while you were deciding; no copy was made.");
  EXPECT_EQ(documentIds().size(), 2) << documentIds().join(", ").toStdString();
}

// "Remove from account" of the derived id while its record is still an earlier build's unproven
// one (the document went): the row there may be another project's, so nothing is touched.
TEST_F(ReIdSettleTest, RemoveFromAccountRefusesAnUnprovenDerivedId) {
  const auto rows = givenEarlierBuildsReIdOfAnotherProjectsId();
  ASSERT_EQ(rows.size(), 1);
  QFile::remove(folder() + "/" + fileOf(kDerived));  // another program deleted it
  const auto otherRow = cloudRow(kDerived);
  store = makeStore(cloud);  // mirroring, and no listing has met the record yet
  markRequests();

  EXPECT_FALSE(runSync(store->removeFromAccount(ProjectRef::of(rows[0]))));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();

  EXPECT_TRUE(deletedIds().isEmpty());
  EXPECT_EQ(cloudRow(kDerived), otherRow);
  EXPECT_TRUE(exists(kDerived + ".sync", folder()));
}

// A name the store gives a project that stays its own ("(2)" beside a backend row of its name) is
// published like a move, so its holders (an open page, a card, a question) take it and a save of
// the page never writes the old name back.
TEST_F(ReIdSettleTest, ANameTheStoreGivesIsPublishedToHolders) {
  store->deactivateCloud();
  otherDeviceUploads(kDerived, version(kVictim, kDerived, 7));  // another project of that name
  writeDoc(kTwin + ".korvan", doc(kVictim, kTwin), folder());
  const QString fresh = victimId();
  const std::uint64_t moves = store->moveCount();

  runSync(store->activateCloud(cloud));

  EXPECT_EQ(fileJson(fresh)["name"], "Victim upper (2)");
  EXPECT_EQ(store->movesSince(moves),
            (QList<ProjectMove>{{moves + 1, fresh, fresh, "Victim upper (2)"}}));
}

// The move of a settle reads and moves the file on the pool: the UI thread lists no folder.
TEST_F(ReIdSettleTest, TheReIdMoveListsNoFolderOnTheUiThread) {
  givenEarlierBuildsReIdOfAnotherProjectsId();
  givenBackup(kDerived, doc(kVictim, kDerived));
  const std::uint64_t moves = store->moveCount();
  UiThreadFolderListings listings;

  runSync(store->activateCloud(cloud));

  EXPECT_EQ(store->movesSince(moves).size(), 1) << "the settle moved the victim";
  EXPECT_EQ(listings.count(), 0);
}

// A backup that cannot follow its text at the move (another program holds it open until the moved
// text went up, say) follows at a later start, whatever became of the text meanwhile: the move's
// record outlasts the sidecar the upload writes, and the project that comes to hold the old id
// is offered nothing of the moved text.
TEST_F(ReIdSettleTest, ABackupLeftBehindAtAMoveFollowsItsTextLater) {
  enum class Meanwhile { nothing, editedByHand, removedByHand };
  for (const Meanwhile meanwhile :
       {Meanwhile::nothing, Meanwhile::editedByHand, Meanwhile::removedByHand}) {
    SCOPED_TRACE(static_cast<int>(meanwhile));
    givenEarlierBuildsReIdOfAnotherProjectsId();
    const std::int64_t at = backend.clock.nowMs() - 3600 * 1000;
    writeFile(project_files::backupName(kDerived, at), version(kVictim, kDerived, 5).toUtf8(),
              folder());
    // Whatever id the move takes, the backup's name there is taken, so its rename fails.
    uuidSourceForTests() = [this, at] {
      const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
      QDir(folder()).mkdir(project_files::backupName(id, at));
      return id;
    };
    runSync(store->activateCloud(cloud));
    settle();
    uuidSourceForTests() = nullptr;
    const QString moved = victimId();
    ASSERT_TRUE(exists(moved + ".sync", folder())) << "the moved text went up";
    ASSERT_EQ(backupsByName().values(kVictim), QStringList{kDerived}) << "its rename failed";
    ASSERT_EQ(fileJson(kDerived)["name"], kOther.toStdString()) << "the pull took the old id";
    for (const QString& taken : QDir(folder()).entryList({"*.local-backup-*"}, QDir::Dirs)) {
      QDir(folder()).rmdir(taken);
    }
    if (meanwhile == Meanwhile::editedByHand) {
      writeDoc(fileOf(moved), version(kVictim, moved, 9), folder());
    } else if (meanwhile == Meanwhile::removedByHand) {
      QFile::remove(folder() + "/" + fileOf(moved));
    }

    // the next start
    store->deactivateCloud();
    store = makeStore(cloud);
    runSync(store->activateCloud(cloud));
    runSync(store->list());
    settle();

    EXPECT_EQ(backupsByName().values(kVictim), QStringList{moved});
    if (meanwhile != Meanwhile::removedByHand) {
      EXPECT_EQ(offeredName(moved), kVictim);
    }
    EXPECT_FALSE(offeredName(kDerived)) << "'Other project' is offered nothing";
    EXPECT_FALSE(runSync(local->hasBackupFor(kDerived)));
    EXPECT_TRUE(moveRecords().isEmpty());

    clearForNextCase();
  }
}

// A move record acts only where a real move left it: a file holds the text it names. Any other
// (crafted, copied in, or an earlier build's where another project still holds the id it names)
// moves nothing and goes; an earlier build's record of a move stopped after its text arrived
// still takes the backups along.
TEST_F(ReIdSettleTest, AMoveRecordMovesOnlyWhatARealMoveLeft) {
  const QString a = QStringLiteral("11111111-2222-4333-8444-555555555555");
  const QString b = QStringLiteral("66666666-7777-4888-8999-aaaaaaaaaaaa");
  const QByteArray earlierBuilds =
      R"({"projectId":")" + a.toUtf8() + R"(","movedFrom":")" + b.toUtf8() + "\"}";
  const QString backup = project_files::backupName(b, backend.clock.nowMs() - 3600 * 1000);
  // This build's record, naming the texts of the document and of b's backup.
  const auto record = [&](const QString& text, const QString& backupText, bool arrived) {
    return QByteArray::fromStdString(Json{
        {"projectId", a.toStdString()},
        {"movedFrom", b.toStdString()},
        {"movedDigest", documentDigest(text).toStdString()},
        {"backups", {{backup.toStdString(), documentDigest(backupText).toStdString()}}},
        {"arrived", arrived}}.dump());
  };
  const struct {
    const char* what;
    bool bHasItsDocument;
    const char* suffix;  // of the record's file name under a
    QByteArray record;
    bool moves;
  } cases[] = {
      {"a record of a text that never arrived", true, ".move",
       record(doc("Else", a), doc("Panel B", b), false), false},
      {"a record of backup texts no file holds", true, ".move",
       record(doc("Panel A", a), doc("Else", b), true), false},
      {"a record naming no text", true, ".move", earlierBuilds, false},
      {"an earlier build's record while another project holds the id it names", true, ".sync",
       earlierBuilds, false},
      {"an earlier build's record of a move stopped after its text arrived", false, ".sync",
       earlierBuilds, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store->deactivateCloud();
    writeDoc(fileOf(a), doc("Panel A", a), folder());
    if (c.bHasItsDocument) writeDoc(fileOf(b), doc("Panel B", b), folder());
    writeFile(backup, doc("Panel B", b).toUtf8(), folder());
    writeFile(a + c.suffix, c.record, folder());

    runSync(store->activateCloud(cloud));
    runSync(store->list());
    settle();

    EXPECT_EQ(runSync(local->hasBackupFor(b)), !c.moves);
    EXPECT_EQ(runSync(local->hasBackupFor(a)), c.moves);
    EXPECT_TRUE(moveRecords().isEmpty()) << "the record went";
    const auto record = readFile(a + ".sync", folder());
    EXPECT_FALSE(record.contains("movedFrom")) << record.toStdString();

    store->deactivateCloud();
    for (const QString& name : files(folder())) QFile::remove(folder() + "/" + name);
    backend.fake.clearRows("projects");
  }
}

// A settle decides on the text it read; when another lands in the file during its waits (a pull,
// a save), neither move takes that text anywhere: it stays under the id it was written to. Here
// the move to an own id, after the settle read the names here.
TEST_F(ReIdSettleTest, AMoveToAnOwnIdMeetingAChangedTextMovesNothing) {
  givenEarlierBuildsReIdOfAnotherProjectsId();
  // A row of the victim's name, so that the settle reads the names here before it moves.
  const QString named = QStringLiteral("bbbbbbbb-1111-4111-8111-111111111111");
  otherDeviceUploads(named, doc(kVictim, named));
  const QString otherText = doc(kOther, kDerived);
  const std::uint64_t moves = store->moveCount();
  OnceAtListing pulled([&] { writeDoc(fileOf(kDerived), otherText, folder()); });
  activateArmingAtBodyOfD([&] { pulled.arm(); });
  ASSERT_TRUE(pulled.ran());

  EXPECT_TRUE(store->movesSince(moves).isEmpty());
  EXPECT_EQ(fileJson(kDerived)["name"], kOther.toStdString());
  for (const QString& id : documentIds()) {
    if (id != kDerived) {
      EXPECT_NE(fileJson(id)["name"], "Victim upper (2)") << "no copy";
    }
  }
}

// The same for the move to the id proven its own: the text changes as the settle writes the record
// there.
TEST_F(ReIdSettleTest, AProvenMoveMeetingAChangedTextMovesNothing) {
  store->deactivateCloud();
  writeDoc(kTwin + ".korvan", doc(kVictim, kTwin), folder());
  const QString fresh = victimId();                      // the pass's
  otherDeviceUploads(kDerived, doc(kVictim, kDerived));  // this very text: proven
  const QString edit = version(kVictim, fresh, 7);
  const std::uint64_t moves = store->moveCount();
  std::atomic<bool> armed{false};
  OnceAtFileOperation saved([&] { return armed.load(); },
                            [&] { writeDoc(fileOf(fresh), edit, folder()); });
  activateArmingAtBodyOfD([&] { armed = true; });
  ASSERT_TRUE(saved.ran());

  EXPECT_TRUE(store->movesSince(moves).isEmpty());
  EXPECT_EQ(documentIds(), QStringList{fresh});
  EXPECT_EQ(readFile(fileOf(fresh), folder()), edit.toUtf8());
}

}  // namespace
}  // namespace korvane::testing
