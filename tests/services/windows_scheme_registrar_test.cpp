/*
 * Checks that the app's two link schemes are registered through replaceable executable-path, read
 * and write functions. The fixture points these functions at an in-memory registry, which keeps
 * the current values and also a log of writes in order. Tests run the registration, change the
 * program path, a stored value or the failing key, and compare the log with the expected list.
 * Since the registrar is a singleton, each fixture test installs its functions first and resets
 * them afterwards.
 */
#include "services/windows_scheme_registrar.h"

#include <gtest/gtest.h>

#include <QMap>
#include <stdexcept>

#include "core/log.h"

namespace korvane {
namespace {

// The current user's hive as a map from "key|value name" to text.
class FakeRegistry {
 public:
  // The default value of a key has an empty name, so its entry ends in the bar, as in
  // "Software\\Classes\\korvan|".
  QMap<QString, QString> values;
  QStringList writes;  // "key|name=text", in order
  QString failingKey;  // writes under this key fail

  // A missing value is nullopt and not empty text. The difference matters because "URL Protocol"
  // is stored with an empty text.
  std::optional<QString> read(const QString& key, const QString& name) const {
    const auto found = values.find(key + '|' + name);
    if (found == values.end()) return std::nullopt;
    return *found;
  }
  void write(const QString& key, const QString& name, const QString& text) {
    // Matches by prefix, so subkeys fail too. The throw comes before both updates, so a failed
    // write leaves no trace in `values` or `writes`.
    if (!failingKey.isEmpty() && key.startsWith(failingKey)) {
      throw std::runtime_error("Access is denied.");
    }
    values[key + '|' + name] = text;
    writes.append(key + '|' + name + '=' + text);
  }
};

class WindowsSchemeRegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reads `exe_` at call time, so a test can move the program by assigning the member.
    registrar_.executablePath = [this] { return exe_; };
    registrar_.read = [this](const QString& k, const QString& n) { return registry_.read(k, n); };
    registrar_.write = [this](const QString& k, const QString& n, const QString& t) {
      registry_.write(k, n, t);
    };
  }
  // The installed functions capture this fixture and must not stay in the singleton after it is
  // gone.
  void TearDown() override { registrar_.resetForTesting(); }

  // The expected log in exact order, four entries per scheme. For D:\Apps\Korvane.exe the last
  // entry ends in "D:\Apps\Korvane.exe" "%1", where the quotes keep a path with spaces, or the
  // link, as one argument.
  static QStringList allWritesFor(const QString& exe) {
    QStringList writes;
    for (const QString scheme : {"korvan", "app.korvan.simulator"}) {
      const QString key = "Software\\Classes\\" + scheme;
      writes << key + "|=URL:Korvane Protocol"
             << key + "|URL Protocol=" << key + "|FriendlyTypeName=Korvane"
             << key + "\\shell\\open\\command|=\"" + exe + "\" \"%1\"";
    }
    return writes;
  }

  WindowsSchemeRegistrar& registrar_ = WindowsSchemeRegistrar::instance();
  FakeRegistry registry_;
  QString exe_ = "C:\\Program Files\\Korvane\\Korvane.exe";
};

TEST_F(WindowsSchemeRegistrarTest, FirstRunWritesFourValuesPerSchemeAndASecondNothing) {
  registrar_.registerSchemes();
  EXPECT_EQ(registry_.writes, allWritesFor(exe_));

  registry_.writes.clear();
  registrar_.registerSchemes();
  EXPECT_TRUE(registry_.writes.isEmpty());
}

TEST_F(WindowsSchemeRegistrarTest, AMovedProgramOrAMissingFriendlyNameRewritesAllFour) {
  registrar_.registerSchemes();

  registry_.writes.clear();
  exe_ = "D:\\Apps\\Korvane.exe";
  registrar_.registerSchemes();
  EXPECT_EQ(registry_.writes, allWritesFor(exe_));

  registry_.writes.clear();
  registry_.values.remove("Software\\Classes\\korvan|FriendlyTypeName");
  registrar_.registerSchemes();
  // Entries 0 to 3 belong to the first scheme. The second scheme's values still match, so nothing
  // is written for it.
  EXPECT_EQ(registry_.writes, allWritesFor(exe_).mid(0, 4));
}

TEST_F(WindowsSchemeRegistrarTest, AFailedWriteIsLoggedAndTheNextSchemeStillRegistered) {
  LogCapture log;
  // Covers only the command key, the fourth write of the first scheme, so three writes succeed
  // before the failure.
  registry_.failingKey = "Software\\Classes\\korvan\\shell";
  registrar_.registerSchemes();

  EXPECT_EQ(log.lines(),
            QStringList{"[scheme] korvan:// registration failed (ignored): Access is denied."});
  // The first scheme got what came before the failure; the second scheme all four.
  EXPECT_EQ(registry_.writes, allWritesFor(exe_).mid(0, 3) + allWritesFor(exe_).mid(4));
}

TEST(WindowsSchemeRegistrarDefaultsTest, WithoutTheWindowsRegistryRegistrationFailsQuietly) {
#ifndef Q_OS_WIN
  // Uses the registrar's default functions, where each of the two schemes fails and logs one line.
  // On Windows the body is compiled out, so the real registry is not touched.
  LogCapture log;
  WindowsSchemeRegistrar::instance().registerSchemes();
  EXPECT_EQ(log.lines().size(), 2);
  EXPECT_TRUE(log.contains("[scheme] app.korvan.simulator:// registration failed (ignored): "));
#endif
}

}  // namespace
}  // namespace korvane
