#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <limits>

#include "core/log.h"
#include "platform/ini_key_value_store.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/run_sync.h"

namespace korvane {
namespace {

using testing::runSync;

// One value of every kind, with the texts an INI file is likely to mangle.
const QString kText = QStringLiteral("a, b = \"c\" ; @Invalid() ü");
const QStringList kListWithCommas = {QStringLiteral("a,b"), QStringLiteral(" c \"d\" "), QString()};
const QStringList kSingleList = {QStringLiteral("only")};
const QStringList kSingleEmptyList = {QString()};
constexpr qint64 kBigInt = std::numeric_limits<qint64>::min();
constexpr double kDouble = 0.1;
constexpr double kTinyDouble = -1.2345678901234567e-300;

void writeEveryKind(KeyValueStore& store) {
  runSync(store.writeText("text", kText));
  runSync(store.writeText("empty_text", QString()));
  runSync(store.writeBool("yes", true));
  runSync(store.writeBool("no", false));
  runSync(store.writeInt("int", -42));
  runSync(store.writeInt("big_int", kBigInt));
  runSync(store.writeDouble("double", kDouble));
  runSync(store.writeDouble("tiny_double", kTinyDouble));
  runSync(store.writeDouble("whole_double", 3.0));
  runSync(store.writeTextList("list", kListWithCommas));
  runSync(store.writeTextList("single_list", kSingleList));
  runSync(store.writeTextList("single_empty_list", kSingleEmptyList));
  runSync(store.writeTextList("empty_list", {}));
}

// Fallbacks differ from the stored values, so a lost value shows.
void expectEveryKind(const KeyValueStore& store) {
  EXPECT_EQ(store.readText("text", "x"), kText);
  EXPECT_EQ(store.readText("empty_text", "x"), QString());
  EXPECT_TRUE(store.readBool("yes", false));
  EXPECT_FALSE(store.readBool("no", true));
  EXPECT_EQ(store.readInt("int", 0), -42);
  EXPECT_EQ(store.readInt("big_int", 0), kBigInt);
  EXPECT_EQ(store.readDouble("double", 0), kDouble);
  EXPECT_EQ(store.readDouble("tiny_double", 0), kTinyDouble);
  EXPECT_EQ(store.readDouble("whole_double", 0), 3.0);
  EXPECT_EQ(store.readTextList("list", {"x"}), kListWithCommas);
  EXPECT_EQ(store.readTextList("single_list", {"x"}), kSingleList);
  EXPECT_EQ(store.readTextList("single_empty_list", {"x"}), kSingleEmptyList);
  EXPECT_TRUE(store.contains("empty_list"));
  EXPECT_EQ(store.readTextList("empty_list", {"x"}), QStringList());
}

class IniKeyValueStoreTest : public ::testing::Test {
 protected:
  QString pathOf(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
};

TEST_F(IniKeyValueStoreTest, EveryKindRoundTripsThroughTheFile) {
  // given a file in a folder that does not exist yet, as on a first start
  const QString path = pathOf("config/korvane/korvane.ini");
  {
    IniKeyValueStore writer(path);
    writeEveryKind(writer);
    expectEveryKind(writer);
  }
  // then a second store on the same file reads every value back
  IniKeyValueStore reader(path);
  expectEveryKind(reader);

  // and so does a store that must parse the file (QSettings caches a file it has open)
  const QString copy = pathOf("copy.ini");
  ASSERT_TRUE(QFile::copy(path, copy));
  IniKeyValueStore parsed(copy);
  expectEveryKind(parsed);
}

TEST_F(IniKeyValueStoreTest, RemovedKeyGivesTheFallback) {
  const QString path = pathOf("korvane.ini");
  IniKeyValueStore store(path);
  runSync(store.writeInt("zoom", 110));
  runSync(store.writeText("keep", "k"));

  runSync(store.remove("zoom"));

  EXPECT_FALSE(store.contains("zoom"));
  EXPECT_EQ(store.readInt("zoom", 100), 100);
  IniKeyValueStore other(path);
  EXPECT_EQ(other.readInt("zoom", 100), 100);
  EXPECT_EQ(other.readText("keep"), "k");
}

TEST_F(IniKeyValueStoreTest, ValueOfAnotherKindGivesTheFallback) {
  // given texts a user may have typed into the file
  const QString path = pathOf("hand.ini");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nword=abc\nflag=yes\nnumber=12abc\nlist=a, b\n");
  }
  IniKeyValueStore store(path);

  EXPECT_EQ(store.readInt("word", 7), 7);
  EXPECT_EQ(store.readDouble("word", 1.5), 1.5);
  EXPECT_TRUE(store.readBool("flag", true));
  EXPECT_FALSE(store.readBool("flag", false));
  EXPECT_EQ(store.readInt("number", 7), 7);
  EXPECT_EQ(store.readText("list", "fallback"), "fallback");
  EXPECT_EQ(store.readTextList("list"), QStringList({"a", "b"}));
  EXPECT_EQ(store.readText("missing", "fallback"), "fallback");
}

TEST_F(IniKeyValueStoreTest, WriteToAPathThatIsAFolderFailsAndLaterWritesRecover) {
  // given a settings path taken by a folder
  const QString path = pathOf("taken.ini");
  ASSERT_TRUE(QDir().mkpath(path));
  IniKeyValueStore store(path);
  LogCapture log;

  // then writing and removing fail their tasks, with a log line
  EXPECT_THROW(runSync(store.writeBool("labels", true)), KeyValueStoreError);
  EXPECT_THROW(runSync(store.remove("theme")), KeyValueStoreError);
  EXPECT_TRUE(log.contains("[preferences] Could not save the preferences to " + path));

  // when the folder goes away, the next write succeeds and carries the failed one with it
  ASSERT_TRUE(QDir(path).removeRecursively());
  runSync(store.writeInt("zoom", 90));
  const QString copy = pathOf("copy.ini");
  ASSERT_TRUE(QFile::copy(path, copy));
  IniKeyValueStore parsed(copy);
  EXPECT_EQ(parsed.readInt("zoom", 0), 90);
  EXPECT_TRUE(parsed.readBool("labels", false));
}

// The file holds the user's name and a pending verification address.
TEST_F(IniKeyValueStoreTest, TheFileAndTheFoldersItMakesAreTheUsersOnly) {
  const auto owner = QFile::ReadOwner | QFile::WriteOwner;
  const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther;
  const QString path = pathOf("config/Korvane/korvane.ini");
  IniKeyValueStore store(path);
  runSync(store.writeText("user_name", "Ada"));
  runSync(store.writeText("pending_email", "ada@example.com"));  // a rewrite keeps them

  EXPECT_EQ(QFile::permissions(path) & (owner | QFile::ExeOwner | others), owner);
  for (const QString& folder : {pathOf("config"), pathOf("config/Korvane")}) {
    EXPECT_EQ(QFile::permissions(folder) & (owner | QFile::ExeOwner | others),
              owner | QFile::ExeOwner)
        << folder.toStdString();
  }
  EXPECT_EQ(IniKeyValueStore(path).readText("user_name"), "Ada");
}

// An upgraded home keeps the 0644 file an older version wrote.
TEST_F(IniKeyValueStoreTest, AWiderFileIsNarrowedToTheUserAtStart) {
  const QString path = pathOf("korvane.ini");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nuser_name=Ada\n");
  }
  const auto owner = QFile::ReadOwner | QFile::WriteOwner;
  ASSERT_TRUE(QFile::setPermissions(path, owner | QFile::ReadGroup | QFile::ReadOther));

  const IniKeyValueStore store(path);

  EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), owner);
  EXPECT_EQ(store.readText("user_name"), "Ada");
}

// An upgraded home keeps the 0755 folder an older version made, as it keeps the file.
TEST_F(IniKeyValueStoreTest, AWiderFolderIsNarrowedToTheUserAtStartButNotThroughALink) {
  const auto modeOf = [](const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
  };
  // given ~/.config and ~/.config/Korvane at 0755 with the preferences in it
  const QString config = pathOf("config");
  const QString folder = config + "/Korvane";
  ASSERT_TRUE(QDir().mkpath(folder));
  {
    QFile file(folder + "/korvane.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nuser_name=Ada\n");
  }
  for (const QString& wide : {config, folder}) ASSERT_EQ(::chmod(qPrintable(wide), 0755), 0);
  // and, elsewhere, a link standing for the folder
  const QString other = pathOf("other");
  ASSERT_TRUE(QDir().mkpath(other));
  ASSERT_EQ(::chmod(qPrintable(other), 0755), 0);
  std::filesystem::create_symlink(other.toStdString(), pathOf("linked").toStdString());

  const IniKeyValueStore store(folder + "/korvane.ini");
  const IniKeyValueStore linked(pathOf("linked/korvane.ini"));

  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(config), 0755u) << "the shared configuration folder is not the program's";
  EXPECT_EQ(modeOf(other), 0755u) << "a link is not followed";
  EXPECT_EQ(store.readText("user_name"), "Ada");
}

// Something else in the file's place (a FIFO would block QSettings' read for good, a device
// would fill the memory, a huge file take minutes): left alone, the program runs on defaults.
TEST_F(IniKeyValueStoreTest, AFileThatIsNoRegularFileIsLeftAloneAndValuesLiveInMemory) {
  const QString fifo = pathOf("fifo.ini");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString device = pathOf("device.ini");
  std::filesystem::create_symlink("/dev/zero", device.toStdString());
  const QString huge = pathOf("huge.ini");
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(2LL * 1024 * 1024 * 1024));
  }

  for (const QString& path : {fifo, device, huge}) {
    SCOPED_TRACE(path.toStdString());
    LogCapture log;
    IniKeyValueStore store(path);
    EXPECT_EQ(store.readText("user_name", "fallback"), "fallback");
    runSync(store.writeText("user_name", "Ada"));
    runSync(store.writeTextList("ids", {"a", "b"}));
    EXPECT_EQ(store.readText("user_name"), "Ada");
    EXPECT_EQ(store.readTextList("ids"), QStringList({"a", "b"}));
    runSync(store.remove("user_name"));
    EXPECT_FALSE(store.contains("user_name"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("[preferences] " + QFileInfo(path).fileName() + " is "));
    EXPECT_TRUE(
        log.lines()[0].endsWith(": it is left as it is, and the preferences start from "
                                "their defaults and are kept in memory only"));
  }
  EXPECT_FALSE(QFileInfo(fifo).isFile()) << "not written over";
  EXPECT_TRUE(QFileInfo(device).isSymLink());
  EXPECT_EQ(QFileInfo(huge).size(), 2LL * 1024 * 1024 * 1024);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::System).size(), 3) << "no new files";
}

TEST(FakeKeyValueStoreTest, ConvertsLikeTheFileAndFailsOnRequest) {
  testing::FakeKeyValueStore store;
  writeEveryKind(store);
  expectEveryKind(store);

  store.failWrites = true;
  EXPECT_THROW(runSync(store.writeText("text", "new")), KeyValueStoreError);
  EXPECT_THROW(runSync(store.remove("text")), KeyValueStoreError);
  EXPECT_EQ(store.readText("text"), kText);
}

}  // namespace
}  // namespace korvane
