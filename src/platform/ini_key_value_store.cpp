#include "platform/ini_key_value_store.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/log.h"
#include "core/own_folder.h"

namespace korvane {
namespace {

const QString kLogTag = QStringLiteral("preferences");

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

IniKeyValueStore::IniKeyValueStore(QString path)
    : path_(std::move(path)), settings_(std::make_unique<QSettings>(path_, QSettings::IniFormat)) {}

IniKeyValueStore::~IniKeyValueStore() = default;

std::optional<QVariant> IniKeyValueStore::load(const QString& key) const {
  if (!settings_->contains(key)) return std::nullopt;
  return settings_->value(key);
}

QCoro::Task<void> IniKeyValueStore::save(QString key, QVariant value) {
  writableSettings().setValue(key, value);
  syncOrThrow();
  co_return;
}

QCoro::Task<void> IniKeyValueStore::remove(QString key) {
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
