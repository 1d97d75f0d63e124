#include "data/storage/local_save_storage.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <filesystem>

#include "core/log.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/folder_pass.h"
#include "data/storage/internal/local_store_sync_access.h"
#include "engine/errors.h"
#include "local_store_fixture.h"
#include "support/file_size_limit.h"
#include "support/save_text.h"

namespace korvane::testing {
namespace {

using project_files::parseJsonObject;

QStringList namesOf(const QList<ProjectMeta>& rows) {
  QStringList names;
  for (const ProjectMeta& r : rows) names.append(r.name);
  return names;
}

QString isoOfMs(std::int64_t ms) { return UtcTime::fromMillis(ms).toIsoString(); }

// The message of the error of kind E that the task raises; any other error fails the test.
template <typename E, typename T>
std::string errorOf(QCoro::Task<T> task) {
  try {
    runSync(std::move(task));
  } catch (const E& e) {
    return e.what();
  }
  return "<no error>";
}

// ---- creation and the partition folder ------------------------------------------------------

TEST_F(LocalStoreTest, ANewPartitionListsNothingAndItsFolderExistsAfterwards) {
  // given no folder at all
  ASSERT_FALSE(QFileInfo::exists(root()));
  // when a user's store is made and listed
  auto userStore = makeStore("user-1");
  const auto rows = runSync(userStore->list());
  // then
  EXPECT_TRUE(rows.isEmpty());
  EXPECT_TRUE(QFileInfo(partition("user-1")).isDir());
  EXPECT_EQ(userStore->dir(), partition("user-1"));
  EXPECT_EQ(userStore->localStore(), userStore.get());
}

TEST_F(LocalStoreTest, AStoreForAnUnsafeUserIdIsRefused) {
  for (const QString id : {"", ".", "..", "a/b", "../x", "a\\b", "c:x"}) {
    EXPECT_THROW(LocalSaveStorage(id, LocalStoreOptions{root(), &clock_}), ArgumentError)
        << id.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(tmp_.path() + "/korvan/x")) << "nothing made outside the root";
}

TEST_F(LocalStoreTest, TheRootIsTheDocumentsFolderWithTheAppsSubfolders) {
  QStandardPaths::setTestModeEnabled(true);  // not the real home
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(LocalSaveStorage::rootDirectory(), documents + "/korvan/projects");
  QStandardPaths::setTestModeEnabled(false);
}

TEST_F(LocalStoreTest, EveryLocalStoreSharesOneEmptyStatusMap) {
  auto a = makeStore();
  auto b = makeStore("u");
  EXPECT_EQ(&a->syncStatusNotifier(), &b->syncStatusNotifier());
  EXPECT_TRUE(a->syncStatusNotifier().value().isEmpty());
  LocalSaveStorage::staticSyncNotifier().setValue({{"p", SyncStatus::cloud}});
  LocalSaveStorage::resetStaticSyncNotifierForTests();
  EXPECT_TRUE(b->syncStatusNotifier().value().isEmpty());
}

// ---- save ---------------------------------------------------------------------------------------

TEST_F(LocalStoreTest, SaveWritesTheTextUnchangedUnderItsProjectId) {
  // Member order, spacing and non-ASCII text are all kept byte for byte.
  const QString text = QStringLiteral(
      "{ \"name\" : \"Schaltschrank \u00e4\u20ac\", \"projectId\":\"p-1\",\n"
      "\"savedAt\":\"2026-01-01T00:00:00Z\", \"a\":1.50 }");
  auto userStore = makeStore("user-1");
  runSync(saveText(*userStore, text));

  EXPECT_EQ(readFile("p-1.korvan", partition("user-1")), text.toUtf8());
  EXPECT_EQ(files(partition("user-1")), QStringList{"p-1.korvan"});
  EXPECT_EQ(runSync(userStore->load(QStringLiteral("Schaltschrank \u00e4\u20ac"))), text);
  EXPECT_EQ(runSync(userStore->load("ignored name")), std::nullopt)
      << "the document's own name is what look-ups find";
}

TEST_F(LocalStoreTest, SaveReplacesTheDocumentOfTheSameProjectId) {
  runSync(saveText(store(), doc("A", "p-1")));
  runSync(saveText(store(), doc("B", "p-1")));
  EXPECT_EQ(files(), QStringList{"p-1.korvan"});
  EXPECT_EQ(namesOf(runSync(store().list())), QStringList{"B"});
}

TEST_F(LocalStoreTest, SaveRefusesTextsThatAreNoDocumentAndWritesNothing) {
  struct Case {
    QString text;
    const char* message;
  };
  const char* invalid = "save() received invalid JSON";
  const char* noId = "save() requires projectId in JSON body — assign UUID upstream before saving";
  const Case argumentCases[] = {{"not json", invalid},
                                {"[1,2]", invalid},
                                {"\"x\"", invalid},
                                {"", invalid},
                                {"{\"name\":", invalid}};
  for (const Case& c : argumentCases) {
    EXPECT_EQ(errorOf<ArgumentError>(saveText(store(), c.text)), c.message) << c.text.toStdString();
  }
  const Case stateCases[] = {
      {R"({"name":"A"})", noId},
      {R"({"name":"A","projectId":null})", noId},
      {R"({"name":"A","projectId":""})", noId},
      {R"({"name":"A","projectId":"../x"})", noId},
      {R"({"name":"A","projectId":"a/b"})", noId},
      {R"({"name":"A","projectId":"a\\b"})", noId},
      {R"({"name":"A","projectId":"."})", noId},
      {R"({"name":"A","projectId":".."})", noId},
      // only the program's own form of id names a file
      {R"({"name":"A","projectId":"P1"})", noId},
      {R"({"name":"A","projectId":"com0"})", noId},
      {R"({"name":"A","projectId":"CLOCK$"})", noId},
      {R"({"name":"A","projectId":" p1"})", noId},
      {R"({"name":"A","projectId":"p1\u00a0"})", noId},
      {R"({"name":"A","projectId":"\u202ep1"})", noId},
      {R"({"name":"A","projectId":"p1\u2028"})", noId},
      {R"({"name":"A","projectId":"p1\u0085"})", noId},
  };
  for (const Case& c : stateCases) {
    EXPECT_EQ(errorOf<StateError>(saveText(store(), c.text)), c.message) << c.text.toStdString();
  }
  for (const QString text : {R"({"name":"A","projectId":7})", R"({"name":"A","projectId":{}})"}) {
    EXPECT_THROW(runSync(saveText(store(), text)), FormatError) << text.toStdString();
  }
  EXPECT_TRUE(files().isEmpty());
  EXPECT_TRUE(QDir(tmp_.path() + "/korvan").entryList(QDir::Files).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(tmp_.path() + "/korvan/projects/x.korvan"));
}

// Stops every save between writing the temporary file and renaming it, while `failing` is set.
class InterruptedStore : public LocalSaveStorage {
 public:
  using LocalSaveStorage::LocalSaveStorage;
  bool failing = true;

 protected:
  void replaceFile(const QString& from, const QString& to) override {
    if (failing) throw StorageError("interrupted before the rename");
    LocalSaveStorage::replaceFile(from, to);
  }
};

TEST_F(LocalStoreTest, ASaveStoppedBeforeTheRenameLeavesThePreviousDocumentIntact) {
  // given a saved document
  InterruptedStore interrupted(std::nullopt, LocalStoreOptions{root(), &clock_});
  interrupted.failing = false;
  const QString first = doc("Panel", "p-1");
  runSync(saveText(interrupted, first));

  // when the next save stops after its temporary file is written
  interrupted.failing = true;
  const QString second = doc("Panel v2", "p-1");
  EXPECT_THROW(runSync(saveText(interrupted, second)), StorageError);

  // then the document is the previous one and the failed save left no temporary file
  EXPECT_EQ(readFile("p-1.korvan"), first.toUtf8());
  EXPECT_TRUE(QDir(partition()).entryList({"*.tmp"}, QDir::Files).isEmpty());
  // nor does a failed rename or duplicate
  EXPECT_THROW(runSync(interrupted.rename(ProjectRef::byId("p-1"), "Other")), StorageError);
  EXPECT_THROW(runSync(interrupted.duplicate(ProjectRef::byId("p-1"))), StorageError);
  EXPECT_EQ(files(), QStringList{"p-1.korvan"});
  EXPECT_EQ(namesOf(runSync(interrupted.list())), QStringList{"Panel"});
  EXPECT_EQ(runSync(interrupted.load("Panel")), first);

  // and the next save succeeds
  interrupted.failing = false;
  const QString third = doc("Panel v3", "p-1");
  runSync(saveText(interrupted, third));
  EXPECT_EQ(readFile("p-1.korvan"), third.toUtf8());
  EXPECT_EQ(files(), QStringList{"p-1.korvan"});
}

// What the user reads of a write that failed part-way: the project by its name, and why, but no
// path (the temporary file's holds the home folder and the account's user id).
TEST_F(LocalStoreTest, AFailedWriteNamesTheProjectAndNoPath) {
  const QString panel = doc("Panel", "p-1", std::nullopt, Json{{"pad", std::string(8192, 'x')}});
  writeDoc("p-1.korvan", panel);
  struct Case {
    const char* action;
    std::function<void()> run;
    const char* message;
  };
  const Case cases[] = {
      {"duplicate", [&] { runSync(store().duplicate(ProjectRef::byId("p-1"))); },
       "The project \"Panel (2)\" could not be written: File too large"},
      {"save", [&] { runSync(saveText(store(), panel)); },
       "The project \"Panel\" could not be written: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    std::string message;
    {
      const testing::FileSizeLimit limit(4096);
      try {
        c.run();
      } catch (const StorageError& e) {
        message = e.what();
      }
    }
    EXPECT_EQ(message, c.message);
    EXPECT_FALSE(QString::fromStdString(message).contains(tmp_.path()));
    EXPECT_EQ(files(), QStringList{"p-1.korvan"});
    EXPECT_EQ(readFile("p-1.korvan"), panel.toUtf8());
  }
}

// A link planted where a temporary file could go must neither receive the document nor become
// it: the temporary file is created new, under a name nobody could guess.
TEST_F(LocalStoreTest, ASavePassesPlantedLinksByAndLeavesTheirTargetsUntouched) {
  // given a file outside the store and links to it at the old fixed temporary name
  const QString outside = tmp_.path() + "/outside.txt";
  writeFile("outside.txt", "keep me", tmp_.path());
  runSync(saveText(store(), doc("Panel", "p-1")));
  ASSERT_TRUE(QFile::link(outside, partition() + "/p-1.korvan.tmp"));
  ASSERT_TRUE(QFile::link(outside, partition() + "/p-2.korvan.tmp"));

  // when both documents are saved
  const QString next = doc("Panel v2", "p-1");
  runSync(saveText(store(), next));
  runSync(saveText(store(), doc("Board", "p-2")));

  // then the target is untouched and each document is a plain file of its own
  EXPECT_EQ(readFile("outside.txt", tmp_.path()), QByteArray("keep me"));
  for (const QString name : {"p-1.korvan", "p-2.korvan"}) {
    EXPECT_FALSE(QFileInfo(partition() + "/" + name).isSymLink()) << name.toStdString();
  }
  EXPECT_EQ(readFile("p-1.korvan"), next.toUtf8());
  EXPECT_EQ(files(), (QStringList{"p-1.korvan", "p-2.korvan"}));
}

// ---- list ---------------------------------------------------------------------------------------

TEST_F(LocalStoreTest, ListSkipsWhatIsNoUsableDocument) {
  writeDoc("good.korvan", doc("Good", "good"));
  writeFile("not-json.korvan", "{ nope");
  writeFile("array.korvan", R"([{"name":"Array"}])");
  writeFile("no-name.korvan", R"({"projectId":"x"})");
  writeFile("bad-utf8.korvan", "{\"name\":\"Bad \xff\"}");
  writeDoc("temp.korvan.tmp", doc("Temp", "temp"));
  writeDoc("p.sync", doc("Sidecar", "p"));
  writeDoc("p.local-backup-1.json", doc("Backup", "p"));
  ASSERT_TRUE(QDir().mkpath(partition() + "/folder.korvan"));

  const auto rows = runSync(store().list());
  EXPECT_EQ(namesOf(rows), QStringList{"Good"});
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].projectId, "good");
  EXPECT_EQ(rows[0].components, 2);
  EXPECT_EQ(rows[0].wires, 1);
  EXPECT_EQ(rows[0].status, SyncStatus::local);
  EXPECT_EQ(rows[0].error, std::nullopt);
  EXPECT_EQ(rows[0].savedAt, *UtcTime::parse(u"2026-01-01T00:00:00Z"));
  // None of them is found by name either.
  EXPECT_EQ(runSync(store().load("NoName")), std::nullopt);
  EXPECT_EQ(runSync(store().load("Temp")), std::nullopt);
  EXPECT_EQ(runSync(store().load("Backup")), std::nullopt);
  QFile::remove(partition() + "/temp.korvan.tmp");
}

// Files someone else put among the projects: each would hang the listing, or exhaust the memory
// and hide every project behind one error, if it were read as a document.
TEST_F(LocalStoreTest, AFifoADeviceAndAHugeFileAmongTheProjectsHideNothing) {
  writeDoc("a.korvan", doc("Alpha", "a", "2026-01-02T00:00:00.000Z"));
  writeDoc("b.korvan", doc("Beta", "b"));
  const QString folder = store().dir();
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/fifo.korvan").constData(), 0600), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/b.sync").constData(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", (folder + "/zero.korvan").toStdString());
  std::filesystem::create_symlink("/dev/zero",
                                  (folder + "/" + backupName("a", kNowMs)).toStdString());
  QFile huge(folder + "/huge.korvan");  // sparse: it costs no disk
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(40LL * 1024 * 1024 * 1024));
  huge.close();

  LogCapture log;
  EXPECT_EQ(namesOf(runSync(store().list())), (QStringList{"Alpha", "Beta"}));
  EXPECT_EQ(namesOf(runSync(store().listAll())), (QStringList{"Alpha", "Beta"}));
  EXPECT_EQ(runSync(store().load("Beta")), doc("Beta", "b"));
  EXPECT_EQ(runSync(store().load("Missing")), std::nullopt);
  runSync(store().rename("Beta", "Gamma"));
  EXPECT_EQ(runSync(store().findNewestBackup("a")), std::nullopt);
  runSync(store().remove("Gamma"));
  EXPECT_EQ(namesOf(runSync(store().list())), QStringList{"Alpha"});

  // Said once, however often the folder is listed; the others are passed over as before.
  EXPECT_EQ(log.lines().filter("huge.korvan").size(), 1);
  EXPECT_TRUE(log.contains("[files] huge.korvan is too large to be a project (40960 MB): skipped"));
  EXPECT_FALSE(log.contains("fifo.korvan"));
}

TEST_F(LocalStoreTest, ListFallsBackToTheFileTimeAndToZeroCounts) {
  const QDateTime fileTime = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
  const auto setFileTime = [&](const QString& name) {
    QFile f(partition() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(fileTime, QFileDevice::FileModificationTime));
  };
  writeDoc("a.korvan", doc("NoSavedAt", "a", std::nullopt, nullptr));
  writeFile("b.korvan", R"({"name":"NullSavedAt","savedAt":null})");
  writeDoc("c.korvan", doc("Unparsable", "c", "yesterday"));
  writeDoc("d.korvan", doc("Zoned", "d", "2026-03-05T12:00:00.5+02:00"));
  writeFile("e.korvan", R"({"name":"Floats","stats":{"components":3.9,"wires":-1.2}})");
  for (const char* name : {"a.korvan", "b.korvan", "c.korvan", "e.korvan"}) setFileTime(name);

  const auto rows = runSync(store().list());
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].name, "Zoned");
  EXPECT_EQ(rows[0].savedAt, *UtcTime::parse(u"2026-03-05T10:00:00.500Z"));
  for (int i = 1; i < 5; ++i) EXPECT_EQ(rows[i].savedAt, UtcTime::fromDateTime(fileTime)) << i;
  // Equal times by name without regard to case.
  EXPECT_EQ(namesOf(rows),
            (QStringList{"Zoned", "Floats", "NoSavedAt", "NullSavedAt", "Unparsable"}));
  EXPECT_EQ(rows[2].components, 0);
  EXPECT_EQ(rows[2].wires, 0);
  EXPECT_TRUE(rows[3].projectId) << "the listing gave the document an id of its own";
  EXPECT_EQ(rows[1].components, 3);
  EXPECT_EQ(rows[1].wires, -1);
}

TEST_F(LocalStoreTest, ListKeepsThe50NewestAndListAllKeepsEveryRowInTheSameOrder) {
  // given 60 documents, saved a minute apart, two of them at the same time
  for (int i = 0; i < 60; ++i) {
    const QString id = QStringLiteral("p%1").arg(i);
    const std::int64_t ms = kNowMs - (i == 59 ? 58 : i) * 60000;
    writeDoc(id + ".korvan", doc(QStringLiteral("Project %1").arg(i), id, isoOfMs(ms)));
  }
  // when
  const auto listed = runSync(store().list());
  const auto all = runSync(store().listAll());
  // then
  ASSERT_EQ(all.size(), 60);
  ASSERT_EQ(listed.size(), 50);
  EXPECT_EQ(all.mid(0, 50), listed);
  EXPECT_EQ(all[0].name, "Project 0");
  EXPECT_EQ(listed.back().name, "Project 49");
  EXPECT_EQ(all[58].name, "Project 58");
  EXPECT_EQ(all[59].name, "Project 59");
  for (int i = 1; i < all.size(); ++i) EXPECT_LE(compareProjectsByActivity(all[i - 1], all[i]), 0);
}

// The cloud-mirrored store lists around its drain and pull: the folder is read once before them,
// and what they wrote, moved or deleted is read again after them, so the rows given are the
// folder as it is then.
TEST_F(LocalStoreTest, AListingAroundOtherWorkGivesTheFolderAsItIsAfterIt) {
  const QString kept = "aaaaaaaa-1111-4222-8333-444444444444";
  const QString edited = "bbbbbbbb-1111-4222-8333-444444444444";
  const QString replaced = "cccccccc-1111-4222-8333-444444444444";
  const QString deleted = "dddddddd-1111-4222-8333-444444444444";
  for (const QString& id : {kept, edited, replaced, deleted}) writeDoc(id + ".korvan", doc(id, id));
  writeFile("blank.korvan", QByteArray(64, ' '));  // no document: named, not listed
  QList<ProjectMeta> before;
  const auto work = [&](QList<ProjectMeta> rows) {
    before = rows;
    // in place (the file keeps its place on the disk)
    QFile file(partition() + "/" + edited + ".korvan");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(doc("Edited in place", edited).toUtf8());
    file.close();
    // through a new file, as every store writes
    EXPECT_TRUE(QFile::remove(partition() + "/" + replaced + ".korvan"));
    writeDoc(replaced + ".korvan", doc("Written anew", replaced));
    EXPECT_TRUE(QFile::remove(partition() + "/" + deleted + ".korvan"));
    // a copy, which the pass gives a file of its own
    writeDoc("copy.korvan", doc("Copied", kept));
    return []() -> QCoro::Task<void> { co_return; }();
  };
  const ProjectListing after = runSync(LocalStoreSyncAccess(store()).listEvery(work));
  EXPECT_EQ(before.size(), 4);
  QStringList names = namesOf(after.rows);
  names.sort();
  EXPECT_EQ(names, QStringList({"Copied", "Edited in place", "Written anew", kept}));
  EXPECT_EQ(after.notes.unreadable, QStringList{"blank.korvan"});
  EXPECT_FALSE(exists("copy.korvan"));
  EXPECT_EQ(after.rows.size(), runSync(store().listAll()).size()) << "as a fresh listing has it";
}

// ---- rename, duplicate, remove ---------------------------------------------------------------

TEST_F(LocalStoreTest, RenameChangesOnlyTheNameAndKeepsSavedAtAndMemberOrder) {
  writeFile("p-1.korvan",
            R"({"z":1,"name":"Old","projectId":"p-1","savedAt":"2020-01-01T00:00:00.000Z",)"
            R"("comps":{"b":1,"a":2.5},"stats":{"wires":3,"components":2}})");
  runSync(store().rename("Old", "New"));
  EXPECT_EQ(readFile("p-1.korvan"),
            R"({"z":1,"name":"New","projectId":"p-1","savedAt":"2020-01-01T00:00:00.000Z",)"
            R"("comps":{"b":1,"a":2.5},"stats":{"wires":3,"components":2}})");
  EXPECT_EQ(files(), QStringList{"p-1.korvan"});

  EXPECT_EQ(errorOf<ArgumentError>(store().rename("Old", "Other")), "Project not found: Old");
}

TEST_F(LocalStoreTest, RenameOfADocumentWithoutProjectIdGivesItAFileOfItsOwnFirst) {
  writeFile("legacy.korvan", R"({"name":"Legacy","comps":{}})");
  runSync(store().rename("Legacy", "New"));
  const QStringList after = files();
  ASSERT_EQ(after.size(), 1);
  const auto doc = parseJsonObject(readFile(after[0]));
  ASSERT_TRUE(doc);
  EXPECT_EQ(after[0], QString::fromStdString((*doc)["projectId"].get<std::string>()) + ".korvan");
  EXPECT_EQ((*doc)["name"], "New");
  EXPECT_EQ((*doc)["comps"], Json::object());
}

TEST_F(LocalStoreTest, DuplicateStoresACopyWithANewIdThatListsFirst) {
  // given
  writeDoc("p-1.korvan", doc("Panel", "p-1", "2026-03-05T10:00:00.000Z"));
  writeDoc("p-2.korvan", doc("Newer", "p-2", "2026-03-05T10:10:00.000Z"));
  // when
  const QString copy = runSync(store().duplicate("Panel"));
  // then
  EXPECT_EQ(copy, "Panel (2)");
  const auto rows = runSync(store().list());
  EXPECT_EQ(namesOf(rows), (QStringList{"Panel (2)", "Newer", "Panel"}));
  const QString newId = *rows[0].projectId;
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                 "[0-9a-f]{12}$")
                  .match(newId)
                  .hasMatch())
      << newId.toStdString();
  const Json copyDoc = Json::parse(readFile(newId + ".korvan").toStdString());
  EXPECT_EQ(copyDoc["savedAt"], "2026-03-05T10:20:30.123456Z");
  Json original = Json::parse(doc("Panel", "p-1", "x").toStdString());
  original["name"] = "Panel (2)";
  original["projectId"] = newId.toStdString();
  original["savedAt"] = "2026-03-05T10:20:30.123456Z";
  EXPECT_EQ(copyDoc.dump(), original.dump()) << "everything else copied, in place";

  EXPECT_EQ(errorOf<ArgumentError>(store().duplicate("Missing")), "Project not found: Missing");
}

TEST_F(LocalStoreTest, DuplicateSeesNamesBeyondTheListedFifty) {
  // "Panel (7)" is the oldest of 52 projects, so list() does not show it.
  writeDoc("old.korvan", doc("Panel (7)", "old", "2000-01-01T00:00:00.000Z"));
  writeDoc("panel.korvan", doc("Panel", "panel", isoOfMs(kNowMs)));
  for (int i = 0; i < 50; ++i) {
    const QString id = QStringLiteral("f%1").arg(i);
    writeDoc(id + ".korvan", doc(id, id, isoOfMs(kNowMs - 1000 - i)));
  }
  ASSERT_FALSE(namesOf(runSync(store().list())).contains("Panel (7)"));
  EXPECT_EQ(runSync(store().duplicate("Panel")), "Panel (8)");
}

TEST_F(LocalStoreTest, RemoveTakesTheDocumentSidecarAndBackupsOfThatProjectOnly) {
  // given a project with side files, and one whose id ends with this project's id
  writeDoc("p1.korvan", doc("Panel", "p1"));
  writeDoc("p1.sync", "{}");
  writeDoc(backupName("p1", kNowMs), doc("Panel", "p1"));
  writeDoc(backupName("p1", 1), doc("Panel", "p1"));  // ancient
  writeDoc("p1.local-backup-abc.json", "{}");
  writeDoc("xp1.korvan", doc("Other", "xp1"));
  writeDoc("xp1.sync", "{}");
  writeDoc(backupName("xp1", kNowMs), doc("Other", "xp1"));
  writeDoc("keep-p1.local-backup-5.json.bak", "{}");
  // when
  runSync(store().remove("Panel"));
  // then
  EXPECT_EQ(files(), (QStringList{"keep-p1.local-backup-5.json.bak", "xp1.korvan",
                                  backupName("xp1", kNowMs), "xp1.sync"}));
  // and a project that is not there is said to be missing
  EXPECT_THROW(runSync(store().remove("Panel")), ArgumentError);
}

// A document someone wrote with an id of another form (upper case, QUuid's braces) gets an id of
// its own at the next listing; the other project's files and the backups stay as they are.
TEST_F(LocalStoreTest, ADocumentWithAnIdOfAnotherFormGetsItsOwnIdWhenListed) {
  writeDoc("hand.korvan", doc("Hand", "P1"));
  writeDoc("braced.korvan", doc("Braced", "{3f2b8c1e-0a4d-4c2e-9b1a-7d6e5f4a3b2c}"));
  writeDoc("p1.korvan", doc("Own", "p1"));
  writeDoc("P1.local-backup-1.json", doc("Hand", "P1"));

  const auto rows = runSync(store().list());
  ASSERT_EQ(rows.size(), 3);
  for (const auto& row : rows) {
    ASSERT_TRUE(row.projectId) << row.name.toStdString();
    EXPECT_EQ(row.projectId == "p1", row.name == "Own") << row.name.toStdString();
    EXPECT_EQ(nameFromJson(*runSync(store().load(ProjectRef::of(row)))), row.name);
  }
  EXPECT_EQ(runSync(store().load(ProjectRef::byId("P1"))), std::nullopt);
  EXPECT_EQ(readFile("p1.korvan"), doc("Own", "p1").toUtf8());
  EXPECT_TRUE(QFileInfo::exists(partition() + "/P1.local-backup-1.json"));
  EXPECT_FALSE(QFileInfo::exists(partition() + "/hand.korvan"));
  EXPECT_EQ(files().filter(".korvan").size(), 3);
  for (const auto& row : rows) {
    EXPECT_NE(row.projectId, derivedProjectId("P1")) << "never before the sync proves it";
    EXPECT_NE(row.projectId, derivedProjectId("{3f2b8c1e-0a4d-4c2e-9b1a-7d6e5f4a3b2c}"));
  }
}

TEST_F(LocalStoreTest, OperationsFailWhenThePartitionFolderCannotBeMade) {
  // A file where the root folder should be.
  ASSERT_TRUE(QDir().mkpath(tmp_.path() + "/korvan"));
  QFile blocker(root());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  LocalSaveStorage broken(std::nullopt, LocalStoreOptions{root(), &clock_});  // reports nothing
  QCoreApplication::processEvents();
  EXPECT_THROW(runSync(broken.list()), StorageError);
  EXPECT_THROW(runSync(broken.load("A")), StorageError);
  EXPECT_THROW(runSync(saveText(broken, doc("A", "a"))), StorageError);
  EXPECT_THROW(runSync(broken.remove("A")), StorageError);
  EXPECT_THROW(runSync(broken.rename("A", "B")), StorageError);
  EXPECT_THROW(runSync(broken.duplicate("A")), StorageError);
}

}  // namespace
}  // namespace korvane::testing
