#include "platform/ini_key_value_store.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/log.h"
#include "core/own_folder.h"
#include "core/owner_only_modes.h"
#include "core/regular_file.h"

namespace korvane {
namespace {

const QString kLogTag = QStringLiteral("preferences");
// Far above any preferences this program writes (a few dozen short keys).
constexpr std::int64_t kMaxPreferencesBytes = 1024 * 1024;

QString statusText(QSettings::Status status) {
  return status == QSettings::FormatError ? QStringLiteral("the file is malformed")
                                          : QStringLiteral("the file cannot be written");
}

// The file holds the user's name and a pending verification address: readable by the user only.
// QSettings writes a new file and renames it over the old one, keeping the old one's permissions,
// so the first write creates an empty owner-only file (in an owner-only folder when it makes one).
void createOwnerOnlyFile(const QString& path) {
  if (QFileInfo::exists(path)) return;
  makeOwnerOnlyPath(QFileInfo(path).path());
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

QString IniKeyValueStore::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/korvane.ini");
}

IniKeyValueStore::IniKeyValueStore(QString path) : path_(std::move(path)) {
  // An older version made the folder readable by everyone too; the program's other folders are
  // narrowed the same way at start. A link in its place is not followed.
  narrowFoldersToOwnerOnly(QFileInfo(path_).path(), {});
  // QSettings reads the file as it is made, blocking on a FIFO and filling the memory from a
  // device, and later renames its own file over it: such a file is left alone.
  // (A folder there only fails QSettings' writes, which say so; they succeed once it is gone.)
  const auto status = regularFileStatus(path_, kMaxPreferencesBytes);
  if ((status == RegularFileRead::Status::notRegular && !QFileInfo(path_).isDir()) ||
      status == RegularFileRead::Status::tooLarge) {
    const QString what = status == RegularFileRead::Status::notRegular
                             ? QStringLiteral("is not a regular file")
                             : QStringLiteral("is too large to be the preferences");
    logLine(kLogTag, QStringLiteral("%1 %2: it is left as it is, and the preferences start from "
                                    "their defaults and are kept in memory only")
                         .arg(QFileInfo(path_).fileName(), what));
    return;
  }
  // An older version left it readable by everyone; it holds the user's name and address.
  narrowFileToOwnerOnly(path_);
  settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
}

IniKeyValueStore::~IniKeyValueStore() = default;

std::optional<QVariant> IniKeyValueStore::load(const QString& key) const {
  if (!settings_) {
    const auto it = memoryOnly_.find(key);
    if (it == memoryOnly_.end()) return std::nullopt;
    return *it;
  }
  if (!settings_->contains(key)) return std::nullopt;
  return settings_->value(key);
}

QCoro::Task<void> IniKeyValueStore::save(QString key, QVariant value) {
  if (!settings_) {
    memoryOnly_.insert(key, value);
    co_return;
  }
  writableSettings().setValue(key, value);
  syncOrThrow();
  co_return;
}

QCoro::Task<void> IniKeyValueStore::remove(QString key) {
  if (!settings_) {
    // As QSettings does, the keys of the group of that name go too.
    memoryOnly_.remove(key);
    memoryOnly_.removeIf(
        [&](QMap<QString, QVariant>::iterator it) { return it.key().startsWith(key + u'/'); });
    co_return;
  }
  writableSettings().remove(key);
  syncOrThrow();
  co_return;
}

QSettings& IniKeyValueStore::writableSettings() {
  // QSettings keeps the first error for good, so after a failed write every later one would
  // look failed too. A fresh object on the same path shares the pending values (QSettings keeps
  // them per file), so the value of the failed write is retried with the next one.
  if (settings_->status() != QSettings::NoError) {
    auto fresh = std::make_unique<QSettings>(path_, QSettings::IniFormat);
    std::swap(settings_, fresh);
  }
  return *settings_;
}

void IniKeyValueStore::syncOrThrow() {
  createOwnerOnlyFile(path_);
  settings_->sync();
  const auto status = settings_->status();
  if (status == QSettings::NoError) return;
  const QString message =
      QStringLiteral("Could not save the preferences to %1: %2").arg(path_, statusText(status));
  logLine(kLogTag, message);
  throw KeyValueStoreError(message.toStdString());
}

}  // namespace korvane
