// A project found by its name is acted on in the file it was found in: a document that the next
// listing has not yet put in its own "<id>.korvan" (a hand-made copy, a file under another name)
// never takes another project's file, side files or id with it. A link among the documents is
// no project at all.
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <filesystem>
#include <functional>

#include "core/safe_path.h"
#include "data/storage/internal/folder_pass.h"
#include "data/storage/internal/sync_sidecar.h"
#include "engine/errors.h"
#include "storage/local_store_fixture.h"
#include "support/save_text.h"

namespace korvane::testing {
namespace {

using project_files::parseJsonObject;

namespace fs = std::filesystem;

const QString kA = QStringLiteral("aaaaaaaa-1111-4222-8333-444444444444");
const QString kB = QStringLiteral("bbbbbbbb-1111-4222-8333-444444444444");

class FoundByNameTest : public LocalStoreTest {
 protected:
  // Project A in its own file, renamed since a copy of its older text was made by hand.
  void givenProjectAAndAnOldCopyOfIt() {
    writeDoc(kA + ".korvan", doc("Report v2", kA, "2026-02-01T00:00:00.000Z"));
    writeFile(kA + ".sync",
              R"({"projectId":")" + kA.toUtf8() + R"(","serverUpdatedAt":"2026-02-01T00:00:00Z"})");
    writeDoc(backupName(kA, kNowMs), doc("Report v1", kA));
    runSync(store().listAll());  // the listing that put A in form ran before the copy appeared
    writeDoc("Report copy.korvan", doc("Report", kA, "2026-01-01T00:00:00.000Z"));
  }
  // Project B's only document, under a name that is not its id's.
  void givenBInAWrongFile() { writeDoc("wrong.korvan", doc("Report", kB)); }

  // The documents of the partition as name -> the id inside, one entry per file.
  QMap<QString, QString> documents() const {
    QMap<QString, QString> found;
    for (const QString& file : files()) {
      if (!file.endsWith(".korvan")) continue;
      const auto body = parseJsonObject(readFile(file));
      found.insert(
          file, body ? QString::fromStdString((*body)["projectId"].get<std::string>()) : QString());
    }
    return found;
  }
  QString nameIn(const QString& file) const {
    return QString::fromStdString((*parseJsonObject(readFile(file)))["name"].get<std::string>());
  }
};

TEST_F(FoundByNameTest, ACopyCarryingAnotherProjectsIdIsActedOnInItsOwnFile) {
  struct Case {
    const char* action;
    std::function<void(LocalSaveStorage&)> run;
    int documentsAfter;  // A's file and, unless deleted, the copy's own
  };
  const Case cases[] = {
      {"rename", [](LocalSaveStorage& s) { runSync(s.rename("Report", "Old report")); }, 2},
      {"remove", [](LocalSaveStorage& s) { runSync(s.remove("Report")); }, 1},
      {"open and save",
       [](LocalSaveStorage& s) {
         const auto text = runSync(s.load("Report"));
         ASSERT_TRUE(text);
         runSync(saveText(s, *text));
       },
       2},
      {"duplicate", [](LocalSaveStorage& s) { runSync(s.duplicate("Report")); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    for (const QString& file : files()) QFile::remove(partition() + "/" + file);
    givenProjectAAndAnOldCopyOfIt();
    const QByteArray aBefore = readFile(kA + ".korvan");

    c.run(store());

    // A's file, sidecar and backup are as they were; the copy left its hand-made file
    EXPECT_EQ(readFile(kA + ".korvan"), aBefore);
    EXPECT_TRUE(exists(kA + ".sync"));
    EXPECT_TRUE(exists(backupName(kA, kNowMs)));
    EXPECT_FALSE(exists("Report copy.korvan"));
    const auto docs = documents();
    EXPECT_EQ(docs.size(), c.documentsAfter) << docs.keys().join(", ").toStdString();
    for (auto it = docs.begin(); it != docs.end(); ++it) {
      EXPECT_EQ(it.key(), it.value() + ".korvan") << "every document in its own file";
    }
  }
}

TEST_F(FoundByNameTest, RenamingTheCopyRenamesItAndNotTheProjectWhoseIdItCarried) {
  givenProjectAAndAnOldCopyOfIt();
  runSync(store().rename("Report", "Old report"));
  EXPECT_EQ(nameIn(kA + ".korvan"), "Report v2");
  const auto rows = runSync(store().listAll());
  ASSERT_EQ(rows.size(), 2);
  QStringList names{rows[0].name, rows[1].name};
  names.sort();
  EXPECT_EQ(names, (QStringList{"Old report", "Report v2"}));
}

TEST_F(FoundByNameTest, ARuleIdInAWrongFileIsMovedToItsOwnFileBeforeTheAction) {
  struct Case {
    const char* action;
    std::function<void(LocalSaveStorage&)> run;
    QStringList filesAfter;
  };
  const Case cases[] = {
      {"rename",
       [](LocalSaveStorage& s) { runSync(s.rename("Report", "Old report")); },
       {kB + ".korvan"}},
      {"remove", [](LocalSaveStorage& s) { runSync(s.remove("Report")); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    for (const QString& file : files()) QFile::remove(partition() + "/" + file);
    givenBInAWrongFile();
    c.run(store());
    EXPECT_EQ(files(), c.filesAfter) << "one project, never two";
  }
}

TEST_F(FoundByNameTest, ProjectNotFoundNamesTheProjectAsTheUserKnowsIt) {
  writeDoc(kA + ".korvan", doc("Kitchen", kA));
  const auto rows = runSync(store().list());
  ASSERT_EQ(rows.size(), 1);
  QFile::remove(partition() + "/" + kA + ".korvan");  // another program removed it
  try {
    runSync(store().remove(ProjectRef::of(rows[0])));
    ADD_FAILURE() << "removed";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Project not found: Kitchen");
  }
}

// ---- links ------------------------------------------------------------------------------------

class LinkedDocumentTest : public FoundByNameTest {
 protected:
  // A link "Report old.korvan" to a document outside the store that carries B's id.
  void givenALinkToAnOutsideDocumentCarryingB() {
    writeDoc(kB + ".korvan", doc("Panel", kB));
    writeDoc("outside.korvan", doc("Report", kB), tmp_.path() + "/elsewhere");
    std::error_code ec;
    fs::create_symlink((tmp_.path() + "/elsewhere/outside.korvan").toStdString(),
                       (partition() + "/Report old.korvan").toStdString(), ec);
    ASSERT_FALSE(ec) << ec.message();
  }
};

TEST_F(LinkedDocumentTest, ALinkOutOfFormIsNoTileAndIsNamedInTheListingsNotes) {
  givenALinkToAnOutsideDocumentCarryingB();
  const ProjectListing listing = runSync(store().listWithNotes());
  ASSERT_EQ(listing.rows.size(), 1);
  EXPECT_EQ(listing.rows[0].projectId, kB);
  EXPECT_EQ(listing.notes.links, QStringList{"Report old.korvan"});
  EXPECT_TRUE(QFileInfo(partition() + "/Report old.korvan").isSymLink()) << "left alone";
}

TEST_F(LinkedDocumentTest, ByNameOperationsNeverReachALinkOrTheProjectItsTextNames) {
  givenALinkToAnOutsideDocumentCarryingB();
  const QByteArray bBefore = readFile(kB + ".korvan");
  const QByteArray outsideBefore = readFile("outside.korvan", tmp_.path() + "/elsewhere");

  EXPECT_THROW(runSync(store().rename("Report", "Renamed")), ArgumentError);
  EXPECT_THROW(runSync(store().remove("Report")), ArgumentError);
  EXPECT_EQ(runSync(store().load("Report")), std::nullopt);

  EXPECT_EQ(readFile(kB + ".korvan"), bBefore);
  EXPECT_EQ(readFile("outside.korvan", tmp_.path() + "/elsewhere"), outsideBefore);
  EXPECT_TRUE(QFileInfo(partition() + "/Report old.korvan").isSymLink());
}

// ---- ids every device derives alike ------------------------------------------------------------

TEST(DerivedProjectIdTest, AnIdOutsideTheRuleGetsTheSameNewIdEverywhere) {
  const QString upper = QStringLiteral("EEEEEEEE-5555-4666-8777-888888888888");
  EXPECT_EQ(derivedProjectId(upper), upper.toLower());
  EXPECT_EQ(derivedProjectId(QStringLiteral("eEeEeEeE-5555-4666-8777-888888888888")),
            upper.toLower());
  const auto legacy = derivedProjectId(QStringLiteral("Legacy-Panel-ID"));
  ASSERT_TRUE(legacy);
  EXPECT_EQ(legacy, derivedProjectId(QStringLiteral("Legacy-Panel-ID"))) << "deterministic";
  EXPECT_EQ(QUuid::fromString(*legacy).version(), QUuid::Sha1) << legacy->toStdString();
  EXPECT_NE(legacy, derivedProjectId(QStringLiteral("Legacy-Panel-Id")));
  for (const char* other : {"a/b", "..", "{EEEEEEEE-5555-4666-8777-888888888888}"}) {
    const auto derived = derivedProjectId(QString::fromUtf8(other));
    ASSERT_TRUE(derived) << other;
    EXPECT_TRUE(isRecordId(*derived)) << other;
  }
  EXPECT_EQ(derivedProjectId(QString()), std::nullopt);
  EXPECT_EQ(derivedProjectId(kA), std::nullopt) << "an id in the rule keeps itself";
}

// The id derived from an old one may be another project's on the backend, so a listing never
// gives it: every document of an id outside the rule gets a fresh id of its own, with a record of
// the old id that the sync proves the derived id's row by before it moves the project there.
TEST_F(FoundByNameTest, TheListingGivesFreshIdsAndRecordsTheOldOne) {
  // given two devices' folders, each with the same upper-case project and one with a copy of it
  const QString upper = QStringLiteral("EEEEEEEE-5555-4666-8777-888888888888");
  const QString text = doc("Upper Panel", upper, "2026-02-01T00:00:00.000Z");
  writeDoc("upper.korvan", text);
  writeDoc("upper copy.korvan", doc("Upper Panel", upper, "2026-01-01T00:00:00.000Z"));
  writeDoc("upper.korvan", text, partition("other-device"));
  // when each lists
  const auto here = runSync(store().listAll());
  const auto there = runSync(makeStore(QStringLiteral("other-device"))->listAll());
  // then each document has a random id of its own, none the derived one, each with its record
  ASSERT_EQ(there.size(), 1);
  ASSERT_EQ(here.size(), 2);
  QSet<QString> ids;
  for (const auto& [rows, device] :
       {std::pair{here, partition()}, std::pair{there, partition("other-device")}}) {
    for (const ProjectMeta& row : rows) {
      ASSERT_TRUE(row.projectId);
      ids.insert(*row.projectId);
      EXPECT_EQ(QUuid::fromString(*row.projectId).version(), QUuid::Random);
      const auto record =
          parseReIdRecord(readFile(*row.projectId + ".sync", device), *row.projectId);
      ASSERT_TRUE(record);
      EXPECT_EQ(record->oldId, upper);
      EXPECT_EQ(record->derivedId(), upper.toLower());
    }
  }
  EXPECT_EQ(ids.size(), 3);
}

}  // namespace
}  // namespace korvane::testing
