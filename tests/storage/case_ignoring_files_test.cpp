// The store's file layer on a folder that ignores case and keeps spelling: under the file layer's
// switch on an ordinary folder, and on a real case-ignoring folder where the test root is mounted
// on one (KORVANE_TEST_TMP_PARENT). Both must behave alike, so every suite here runs on both.
#include "support/case_ignoring_files.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>

#include "core/regular_file.h"
#include "data/storage/internal/file_write.h"
#include "data/storage/internal/local_store_sync_access.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/sync_record_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "storage/local_store_fixture.h"
#include "support/save_text.h"

namespace korvane::testing {
namespace {

using project_files::parseJsonObject;
using project_files::pathIn;
using project_files::regularFileNames;
using project_files::spelledPathIn;

const QString kUpperId = QStringLiteral("AAAAAAAA-1111-4111-8111-111111111111");
const QString kLowerId = QStringLiteral("aaaaaaaa-1111-4111-8111-111111111111");

class CaseIgnoringTest : public LocalStoreTest {
 protected:
  void SetUp() override {
    LocalStoreTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(partition()));
    caseIgnoring_.emplace(partition());
    RecordProperty("folder", caseIgnoring_->onRealFolder() ? "case-ignoring" : "file-layer switch");
  }
  void TearDown() override {
    caseIgnoring_.reset();
    LocalStoreTest::TearDown();
  }

  QStringList listed() const {
    QStringList names;
    for (const QString& name : regularFileNames(partition())) names.append(name);
    names.sort();
    return names;
  }
  QByteArray bytesOf(const QString& name) const {
    return readRegularFile(pathIn(partition(), name), {"a test file", 1 << 20}).bytes;
  }

  std::optional<CaseIgnoringFiles> caseIgnoring_;
};

using CaseIgnoringFilesTest = CaseIgnoringTest;

TEST_F(CaseIgnoringFilesTest, EitherSpellingReachesTheEntryThatKeepsItsOwn) {
  struct Case {
    const char* step;
    // Acts on the record by the spelling given; what it gives back as text.
    std::function<QByteArray(const QString& folder, const QString& name)> act;
    QByteArray gives;
    QStringList listedAfter;
    QByteArray bytesAfter;  // of the one listed file
  };
  const QStringList upper{QStringLiteral("AAAA.sync")};
  const std::vector<Case> cases{
      {"stat",
       [](const QString& f, const QString& n) {
         return QByteArray(QFileInfo(pathIn(f, n)).isFile() ? "file" : "none");
       },
       "file", upper, "upper"},
      {"open",
       [](const QString& f, const QString& n) {
         return readRegularFile(pathIn(f, n), {"a test file", 1 << 20}).bytes;
       },
       "upper", upper, "upper"},
      {"replace",
       [](const QString& f, const QString& n) {
         writeReplacing(pathIn(f, n), "replaced");
         return QByteArray();
       },
       "", upper, "replaced"},
      {"rename another file over it",
       [](const QString& f, const QString& n) {
         writeReplacing(pathIn(f, QStringLiteral("other.json")), "other");
         renameReplacing(pathIn(f, QStringLiteral("other.json")), pathIn(f, n));
         return QByteArray();
       },
       "", upper, "other"},
      {"QFile::rename another file to it",
       [](const QString& f, const QString& n) {
         writeReplacing(pathIn(f, QStringLiteral("other.json")), "other");
         const bool renamed = QFile::rename(pathIn(f, QStringLiteral("other.json")), pathIn(f, n));
         QFile::remove(pathIn(f, QStringLiteral("other.json")));
         return QByteArray(renamed ? "renamed" : "refused");
       },
       "refused", upper, "upper"},
      {"remove",
       [](const QString& f, const QString& n) {
         return QByteArray(QFile::remove(pathIn(f, n)) ? "removed" : "kept");
       },
       "removed",
       {},
       ""},
  };
  for (const Case& c : cases) {
    for (const QString& spelling : {QStringLiteral("AAAA.sync"), QStringLiteral("aaaa.sync")}) {
      SCOPED_TRACE(std::string(c.step) + " as " + spelling.toStdString());
      for (const QString& name : listed()) QFile::remove(spelledPathIn(partition(), name));
      writeReplacing(pathIn(partition(), QStringLiteral("AAAA.sync")), "upper");
      ASSERT_EQ(listed(), upper);

      EXPECT_EQ(c.act(partition(), spelling), c.gives);
      EXPECT_EQ(listed(), c.listedAfter);
      if (!c.listedAfter.isEmpty()) {
        EXPECT_EQ(bytesOf(c.listedAfter.front()), c.bytesAfter);
      }
    }
  }
}

TEST_F(CaseIgnoringFilesTest, ANewNameKeepsItsSpellingAndACaseOnlyRenameChangesIt) {
  writeReplacing(pathIn(partition(), QStringLiteral("New.Korvan")), "new");
  EXPECT_EQ(listed(), QStringList{QStringLiteral("New.Korvan")});
  EXPECT_EQ(bytesOf(QStringLiteral("new.korvan")), "new");

  // The rename the folder pass makes to bring "<UPPER>.korvan" to its id's spelling: from the
  // listed name to the new spelling.
  ASSERT_TRUE(QFile::rename(pathIn(partition(), QStringLiteral("New.Korvan")),
                            spelledPathIn(partition(), QStringLiteral("new.korvan"))));
  EXPECT_EQ(listed(), QStringList{QStringLiteral("new.korvan")});
  EXPECT_EQ(bytesOf(QStringLiteral("NEW.KORVAN")), "new");
}

TEST_F(CaseIgnoringFilesTest, ARecordIsReadOnlyUnderTheSpellingItBears) {
  writeReplacing(pathIn(partition(), kUpperId + ".sync"), R"({"projectId":"x"})");

  EXPECT_TRUE(sync_record_files::read(partition(), kUpperId).has_value());
  EXPECT_TRUE(sync_record_files::exists(partition(), kUpperId));
  // "<lower>.sync" opens the same file here, but it is another id's record name.
  EXPECT_TRUE(QFileInfo::exists(pathIn(partition(), kLowerId + ".sync")));
  EXPECT_FALSE(sync_record_files::read(partition(), kLowerId).has_value());
  EXPECT_FALSE(sync_record_files::exists(partition(), kLowerId));
  EXPECT_EQ(sync_record_files::readAll(partition()).keys(), QList<QString>{kUpperId});
}

using CaseIgnoringStoreTest = CaseIgnoringTest;

TEST_F(CaseIgnoringStoreTest, AProjectWhoseFileDiffersFromItsIdByCaseIsListedLoadedAndSaved) {
  writeDoc(kUpperId + ".korvan", doc("Upper file", kLowerId));

  const QList<ProjectMeta> rows = runSync(store().list());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.front().projectId, kLowerId);
  EXPECT_EQ(rows.front().name, QStringLiteral("Upper file"));
  // Brought to its id's spelling, by a rename of the file itself.
  EXPECT_EQ(listed(), QStringList{kLowerId + ".korvan"});

  const auto text = runSync(store().load(ProjectRef::byId(kLowerId)));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(parseJsonObject(text->toUtf8()).value()["name"], "Upper file");

  runSync(saveText(store(), doc("Edited", kLowerId)));
  EXPECT_EQ(listed(), QStringList{kLowerId + ".korvan"});
  const auto saved = parseJsonObject(bytesOf(kUpperId + ".korvan"));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ((*saved)["name"], "Edited");
  const QList<ProjectMeta> after = runSync(store().list());
  ASSERT_EQ(after.size(), 1);
  EXPECT_EQ(after.front().projectId, kLowerId);
}

// Deleting the record of the lower-case id, alone or with its project, never takes an upper-case
// twin's record, which the same name opens where case is ignored: it may be another project's, or
// the only trace of its sync.
TEST_F(CaseIgnoringTest, DeletingARecordNeverTakesAnotherSpellingsRecord) {
  const QByteArray record = encodeSidecar(kUpperId, *UtcTime::parse(u"2024-05-01T10:00:00Z"));
  const struct {
    const char* what;
    std::function<void()> deleteLower;
  } cases[] = {
      {"the sync's delete of the record",
       [&] { LocalStoreSyncAccess(store()).deleteSidecar(kLowerId); }},
      {"the user's delete of the project",
       [&] {
         writeDoc(kLowerId + ".korvan", doc("Lower", kLowerId));
         runSync(store().remove(ProjectRef::byId(kLowerId)));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : listed()) QFile::remove(spelledPathIn(partition(), name));
    writeFile(kUpperId + ".sync", record);

    c.deleteLower();

    EXPECT_EQ(listed(), QStringList{kUpperId + ".sync"});
    EXPECT_EQ(bytesOf(kUpperId + ".sync"), record);
  }
}

}  // namespace
}  // namespace korvane::testing
