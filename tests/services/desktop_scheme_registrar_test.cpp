/*
 * Runs the registrar against a temporary data and config folder and compares the files it leaves,
 * mostly byte for byte. A run produces two results: a desktop entry that starts the program, and
 * lines in mimeapps.list that make this entry the default for both link schemes. The fixture hands
 * out a new registrar for each run, while the folders and the program path live in the fixture, so
 * repeated runs act like later starts of the program. The other half of the tests guards the
 * user's data: foreign lines, odd bytes and files that cannot be read must survive, and failures
 * end up in the log instead of stopping the start.
 */
#include "services/desktop_scheme_registrar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "core/log.h"

namespace korvane {
namespace {

// The file's device and inode.
std::pair<dev_t, ino_t> fileId(const QString& path) {
  struct stat info {};
  // A file that cannot be examined yields a zero pair, so two missing files compare as equal.
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return {info.st_dev, info.st_ino};
}

QString readFile(const QString& path) {
  QFile file(path);
  // A missing file reads as an empty string, so a comparison with expected text fails instead of
  // crashing.
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// Creates the parent folders and replaces earlier content. The text is stored as UTF-8, so tests
// about other bytes write their file themselves.
void writeFile(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed ASSERT leaves just this helper; the calling test is marked as failed but carries on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
}

class DesktopSchemeRegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(home_.isValid()); }

  // The program path is passed as a function that reads program_ when it is called, so a test can
  // move the program between two runs. The function captures the fixture, which therefore has to
  // outlive the registrar.
  DesktopSchemeRegistrar registrar() {
    return DesktopSchemeRegistrar(
        {home_.filePath("data"), home_.filePath("config"), [this] { return program_; }});
  }
  QString desktopFile() const { return home_.filePath("data/applications/korvane.desktop"); }
  QString mimeApps() const { return home_.filePath("config/mimeapps.list"); }
  QStringList filesLeft() const {
    QStringList files;
    // Hidden files are listed as well, since a temporary file may begin with a dot. The data
    // folder comes first, which fixes the order of the names a test expects.
    for (const QString folder : {"data/applications", "config"}) {
      files += QDir(home_.filePath(folder)).entryList(QDir::Files | QDir::Hidden);
    }
    return files;
  }

  QTemporaryDir home_;
  QString program_ = "/opt/korvane/korvane";
};

TEST_F(DesktopSchemeRegistrarTest, WritesTheEntryAndBothDefaults) {
  registrar().registerSchemes();

  // The program path is quoted even when it holds no blank, and %u, the place of the link, stays
  // outside the quotes.
  EXPECT_EQ(readFile(desktopFile()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Korvane\n"
            "Exec=\"/opt/korvane/korvane\" %u\n"
            "Terminal=false\n"
            "NoDisplay=true\n"
            "MimeType=x-scheme-handler/korvan;x-scheme-handler/app.korvan.simulator;\n");
  EXPECT_EQ(readFile(mimeApps()),
            "[Default Applications]\n"
            "x-scheme-handler/korvan=korvane.desktop\n"
            "x-scheme-handler/app.korvan.simulator=korvane.desktop\n");
  EXPECT_EQ(filesLeft(), (QStringList{"korvane.desktop", "mimeapps.list"}));  // no temporaries
}

TEST_F(DesktopSchemeRegistrarTest, ChangesOnlyItsOwnKeysOfMimeApps) {
  // The traps are the same key in another group, which must stay, a key with blanks around its
  // equals sign, which must still be found, and korvanx, which merely begins like the scheme. The
  // key that is missing goes to the end of its group, before the blank line.
  writeFile(mimeApps(),
            "[Added Associations]\n"
            "x-scheme-handler/korvan=other.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "text/html=firefox.desktop\n"
            "x-scheme-handler/korvan = old-korvane.desktop\n"
            "x-scheme-handler/korvanx=keep.desktop\n"
            "\n"
            "[Removed Associations]\n"
            "image/png=gimp.desktop\n");
  registrar().registerSchemes();
  EXPECT_EQ(readFile(mimeApps()),
            "[Added Associations]\n"
            "x-scheme-handler/korvan=other.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "text/html=firefox.desktop\n"
            "x-scheme-handler/korvan=korvane.desktop\n"
            "x-scheme-handler/korvanx=keep.desktop\n"
            "x-scheme-handler/app.korvan.simulator=korvane.desktop\n"
            "\n"
            "[Removed Associations]\n"
            "image/png=gimp.desktop\n");

  // Neither a final line break nor the wanted group exists here. The last line has to be ended
  // first, or the new text would run on in the gimp line.
  writeFile(mimeApps(), "[Added Associations]\nimage/png=gimp.desktop");
  registrar().registerSchemes();
  EXPECT_EQ(readFile(mimeApps()),
            "[Added Associations]\n"
            "image/png=gimp.desktop\n"
            "\n"
            "[Default Applications]\n"
            "x-scheme-handler/korvan=korvane.desktop\n"
            "x-scheme-handler/app.korvan.simulator=korvane.desktop\n");
}

TEST_F(DesktopSchemeRegistrarTest, QuotesTheProgramPathByTheDesktopEntryRules) {
  // Two layers of escaping add up. Inside the quotes a quote, backslash, dollar or backtick gets a
  // backslash, and then the rules for string values double each backslash: one backslash in the
  // path becomes two and then four. A percent sign is doubled so that it is not read as a field
  // code, and a line break becomes the two characters \n, which keeps the entry on one line.
  const std::pair<QString, QString> cases[] = {
      {"/opt/my apps/kor\"vane", R"("/opt/my apps/kor\\"vane")"},
      {R"(/opt/a\b)", R"("/opt/a\\\\b")"},
      {"/opt/$HOME/`x`/100%", R"("/opt/\\$HOME/\\`x\\`/100%%")"},
      {"/opt/line\nbreak", R"("/opt/line\nbreak")"},
  };
  for (const auto& [path, quoted] : cases) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(DesktopSchemeRegistrar::quoteExecArgument(path), quoted);
  }
  program_ = "/home/me/my apps/kor\"vane";
  registrar().registerSchemes();
  // In the file itself the quote follows two backslashes; the C++ literal doubles them once more.
  EXPECT_TRUE(readFile(desktopFile()).contains("\nExec=\"/home/me/my apps/kor\\\\\"vane\" %u\n"));
}

TEST_F(DesktopSchemeRegistrarTest, ASecondRunWritesNothingAndAMovedProgramIsUpdated) {
  registrar().registerSchemes();
  const auto desktopId = fileId(desktopFile());
  const auto mimeAppsId = fileId(mimeApps());

  // Capturing starts after the first run, so the empty log at the end covers the unchanged run and
  // the update.
  LogCapture log;
  registrar().registerSchemes();
  // Every write replaces the file by a new one, so an unchanged identity means no write.
  EXPECT_EQ(fileId(desktopFile()), desktopId);
  EXPECT_EQ(fileId(mimeApps()), mimeAppsId);

  program_ = "/usr/local/bin/korvane";
  registrar().registerSchemes();
  EXPECT_NE(fileId(desktopFile()), desktopId);
  EXPECT_TRUE(readFile(desktopFile()).contains("Exec=\"/usr/local/bin/korvane\" %u\n"));
  // The list names korvane.desktop and not the program path, so moving the program gives no reason
  // to rewrite it.
  EXPECT_EQ(fileId(mimeApps()), mimeAppsId);
  EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(DesktopSchemeRegistrarTest, AFailureIsLoggedPerSchemeAndNothingIsLost) {
  const QString original = "[Default Applications]\ntext/html=firefox.desktop\n";
  writeFile(mimeApps(), original);
  // With a regular file in the place of the folder, data/applications cannot be created and the
  // desktop entry cannot be written.
  writeFile(home_.filePath("data"), "a file where the data folder belongs");
  LogCapture log;
  registrar().registerSchemes();

  ASSERT_EQ(log.lines().size(), 2);
  EXPECT_TRUE(log.lines()[0].startsWith("[scheme] korvan:// registration failed (ignored): "));
  EXPECT_TRUE(log.lines()[1].startsWith(
      "[scheme] app.korvan.simulator:// registration failed (ignored): "));
  // The defaults are not added either, so the list does not point to an entry that could not be
  // written.
  EXPECT_EQ(readFile(mimeApps()), original);
}

TEST_F(DesktopSchemeRegistrarTest, AnUnreadableMimeAppsIsNeverReplaced) {
  QDir().mkpath(mimeApps());  // a folder cannot be read as the list
  LogCapture log;
  registrar().registerSchemes();
  // One failure for each of the two schemes, as both need the same list.
  EXPECT_EQ(log.lines().filter(QRegularExpression("^\\[scheme\\] .* failed")).size(), 2);
  EXPECT_TRUE(QFileInfo(mimeApps()).isDir());
}

// A FIFO there would block the start in open(), a link to a device fill the memory: both are
// left as they are, and the start goes on.
TEST_F(DesktopSchemeRegistrarTest, AMimeAppsThatIsNoRegularFileIsLeftAloneWithoutBlocking) {
  // The functions put the special file at the path they are given. Opening a FIFO for reading
  // waits for a writer, and /dev/zero has no end.
  const std::pair<const char*, std::function<void(const QString&)>> cases[] = {
      {"fifo",
       [](const QString& path) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
       }},
      {"device",
       [](const QString& path) {
         std::filesystem::create_symlink("/dev/zero", path.toStdString());
       }},
  };
  for (const auto& [label, make] : cases) {
    SCOPED_TRACE(label);
    // A config folder for each case keeps the FIFO of the first out of the way of the link of the
    // second.
    const QString config = home_.filePath(QString("config-") + label);
    const QString list = config + "/mimeapps.list";
    QDir().mkpath(config);
    make(list);
    LogCapture log;
    // Built by hand because the fixture's registrar() is tied to the plain config folder.
    DesktopSchemeRegistrar({home_.filePath("data"), config, [this] { return program_; }})
        .registerSchemes();
    EXPECT_TRUE(log.contains("[files] mimeapps.list is not a regular file: not read"));
    EXPECT_EQ(log.lines().filter("registration failed").size(), 2);
    // isFile follows links, so it is false for the link to the device as well, and would be true
    // if a normal list had taken the place of either.
    EXPECT_FALSE(QFileInfo(list).isFile()) << "not replaced";
    EXPECT_TRUE(QFileInfo(desktopFile()).isFile()) << "the desktop entry is still written";
  }
}

// The list is the user's and may hold any bytes: only its own lines change, byte for byte.
TEST_F(DesktopSchemeRegistrarTest, BytesThatAreNoUtf8InOtherLinesAreKeptAsTheyWere) {
  // The literal is split after \xe9 because a hex escape takes in as many hex digits as follow,
  // and the d of "diteur" is one. Decoding and encoding this text as UTF-8 would replace the lone
  // \xe9 bytes, which is what the comparison would reveal.
  const QByteArray before =
      "[Added Associations]\n"
      "text/plain=\xe9"
      "diteur.desktop;\n"  // Latin-1 "é", no valid UTF-8
      "\n"
      "[Default Applications]\n"
      "text/x-caf\xe9=caf\xe9.desktop\n"
      "x-scheme-handler/korvan=old.desktop\n";
  {
    QDir().mkpath(home_.filePath("config"));
    QFile file(mimeApps());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
  }
  registrar().registerSchemes();

  QFile file(mimeApps());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Just two lines differ from before: the old handler is replaced where it stood and the missing
  // scheme is added after it.
  EXPECT_EQ(file.readAll(), QByteArray("[Added Associations]\n"
                                       "text/plain=\xe9"
                                       "diteur.desktop;\n"
                                       "\n"
                                       "[Default Applications]\n"
                                       "text/x-caf\xe9=caf\xe9.desktop\n"
                                       "x-scheme-handler/korvan=korvane.desktop\n"
                                       "x-scheme-handler/app.korvan.simulator=korvane.desktop\n"));
}

// A byte order mark before the first group, or a second [Default Applications] group (which
// readers merge into the first, its keys winning), must neither add a third group nor leave an
// older handler in force.
TEST_F(DesktopSchemeRegistrarTest, AByteOrderMarkAndASecondDefaultGroupAreRead) {
  // The order matters: when neither key exists, both are appended to the group in this order.
  const QByteArray ours =
      "x-scheme-handler/korvan=korvane.desktop\n"
      "x-scheme-handler/app.korvan.simulator=korvane.desktop\n";
  // Existing keys are changed where they stand, and missing ones go to the end of the first
  // default group. With korvan in the second group only, that line is changed there and the
  // simulator line joins the first group. With korvan in both, both lines change, and the
  // simulator line is still added once. The mark stays at the start, and a \r\n header keeps its
  // ending while a rewritten line ends in \n.
  const struct {
    const char* label;
    QByteArray before;
    QByteArray after;
  } cases[] = {
      {"mark before the group", "\xEF\xBB\xBF[Default Applications]\ntext/html=firefox.desktop\n",
       "\xEF\xBB\xBF[Default Applications]\ntext/html=firefox.desktop\n" + ours},
      {"mark before the group, key set there",
       "\xEF\xBB\xBF[Default Applications]\nx-scheme-handler/korvan=old.desktop\n",
       "\xEF\xBB\xBF[Default Applications]\n" + ours},
      {"mark before another group", "\xEF\xBB\xBF[Added Associations]\nimage/png=gimp.desktop\n",
       "\xEF\xBB\xBF[Added Associations]\nimage/png=gimp.desktop\n\n[Default Applications]\n" +
           ours},
      {"mark alone", "\xEF\xBB\xBF", "\xEF\xBB\xBF\n[Default Applications]\n" + ours},
      {"key in the second group only",
       "[Default Applications]\ntext/html=firefox.desktop\n\n"
       "[Added Associations]\nimage/png=gimp.desktop\n\n"
       "[Default Applications]\nx-scheme-handler/korvan=old.desktop\n",
       "[Default Applications]\ntext/html=firefox.desktop\n"
       "x-scheme-handler/app.korvan.simulator=korvane.desktop\n\n"
       "[Added Associations]\nimage/png=gimp.desktop\n\n"
       "[Default Applications]\nx-scheme-handler/korvan=korvane.desktop\n"},
      {"key in both groups",
       "\xEF\xBB\xBF[Default Applications]\nx-scheme-handler/korvan=old.desktop\n\n"
       "[Default Applications]\r\nx-scheme-handler/korvan = older.desktop\r\n",
       "\xEF\xBB\xBF[Default Applications]\nx-scheme-handler/korvan=korvane.desktop\n"
       "x-scheme-handler/app.korvan.simulator=korvane.desktop\n\n"
       "[Default Applications]\r\nx-scheme-handler/korvan=korvane.desktop\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    {
      QDir().mkpath(home_.filePath("config"));
      QFile file(mimeApps());
      // The cases share one path, so the result of the previous case must be cut off. The block
      // closes the file, which flushes the bytes before the registrar reads them.
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(c.before);
    }
    registrar().registerSchemes();
    // Opened after the run, because a write replaces the file and an older handle would still show
    // the former content.
    QFile file(mimeApps());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.after);
  }
}

}  // namespace
}  // namespace korvane
