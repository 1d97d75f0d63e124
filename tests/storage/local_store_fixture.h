// A local store over a fresh temporary root with a hand-set clock, and helpers that read and
// write the partition folder directly (by the store's own paths, so that under the case-ignoring
// switch they see the folder as the store does). TearDown checks that no save left a temporary
// file.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/storage/internal/project_files.h"
#include "data/storage/local_save_storage.h"
#include "support/fake_clock.h"
#include "support/qt/run_sync.h"
#include "support/test_temp_root.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace korvane::testing {

using Json = nlohmann::ordered_json;

// 2026-03-05T10:20:30.123456Z
inline constexpr std::int64_t kNowUs = 1772706030123456;
inline constexpr std::int64_t kNowMs = kNowUs / 1000;
inline constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

class LocalStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    clock_.setNowUs(kNowUs);
  }

  void TearDown() override {
    const QDir folder(partition());
    EXPECT_TRUE(folder.entryList({"*.tmp"}, QDir::Files).isEmpty()) << "a temporary file was left";
  }

  QString root() const { return tmp_.path() + "/korvan/projects"; }
  QString partition(const QString& user = "_guest") const { return root() + "/" + user; }

  // A store as its creators make it; the backup clean-up it starts has run.
  std::unique_ptr<LocalSaveStorage> makeStore(std::optional<QString> userId = std::nullopt) {
    auto store = std::make_unique<LocalSaveStorage>(userId, LocalStoreOptions{root(), &clock_});
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();  // it runs on the pool
    return store;
  }
  LocalSaveStorage& store() {
    if (!store_) store_ = makeStore();
    return *store_;
  }

  // A document text with the members in the format's order; savedAt none leaves it out.
  static QString doc(const QString& name, const QString& projectId,
                     std::optional<QString> savedAt = QStringLiteral("2026-01-01T00:00:00.000Z"),
                     Json stats = Json{{"components", 2}, {"wires", 1}}) {
    Json d = Json::object();
    d["name"] = name.toStdString();
    d["projectId"] = projectId.toStdString();
    d["schemaVersion"] = 1;
    d["version"] = 2;
    if (savedAt) d["savedAt"] = savedAt->toStdString();
    d["comps"] = Json::object();
    d["wires"] = Json::array();
    d["idc"] = 0;
    if (!stats.is_null()) d["stats"] = stats;
    return QString::fromStdString(d.dump());
  }

  void writeFile(const QString& fileName, const QByteArray& bytes,
                 const QString& folder = QString()) {
    const QString dir = folder.isEmpty() ? partition() : folder;
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile f(project_files::pathIn(dir, fileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  void writeDoc(const QString& fileName, const QString& text, const QString& folder = QString()) {
    writeFile(fileName, text.toUtf8(), folder);
  }

  QByteArray readFile(const QString& fileName, const QString& folder = QString()) const {
    QFile f(project_files::pathIn(folder.isEmpty() ? partition() : folder, fileName));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  bool exists(const QString& fileName, const QString& folder = QString()) const {
    return QFile::exists(project_files::pathIn(folder.isEmpty() ? partition() : folder, fileName));
  }
  QStringList files(const QString& folder = QString()) const {
    QStringList names =
        QDir(folder.isEmpty() ? partition() : folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
  }

  // Sets the entry's own modification time (a link's own, not its target's), in epoch ms.
  static void setModified(const QString& path, std::int64_t ms) {
    const timespec time{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    const timespec times[2] = {time, time};
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
  }

  static QString backupName(const QString& projectId, std::int64_t ms) {
    return projectId + ".local-backup-" + QString::number(ms) + ".json";
  }

  QTemporaryDir tmp_{testTempTemplate()};
  FakeClock clock_;
  std::unique_ptr<LocalSaveStorage> store_;
};

}  // namespace korvane::testing
