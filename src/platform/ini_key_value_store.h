// The preferences store on disk: a QSettings INI file, by default korvane.ini in the user's
// configuration folder. Every write is synced to the file before its task completes; after a
// failed write the value still reads back in this session and goes to the file with the next
// write that succeeds. A file there that is not a regular file, or is too large, is never read
// or replaced: the preferences then start from their defaults and live in memory only.
// The file's folder is the program's own: it and the file are narrowed to the user at start.
#pragma once

#include <QMap>
#include <QSettings>
#include <memory>

#include "platform/key_value_store.h"

namespace korvane {

// The application's name, set before any folder is looked up: the preferences' folder bears it.
inline constexpr char kApplicationName[] = "Korvane";

class IniKeyValueStore final : public KeyValueStore {
 public:
  static QString defaultPath();

  explicit IniKeyValueStore(QString path = defaultPath());
  ~IniKeyValueStore() override;

  const QString& path() const { return path_; }

  QCoro::Task<void> remove(QString key) override;

 protected:
  std::optional<QVariant> load(const QString& key) const override;
  QCoro::Task<void> save(QString key, QVariant value) override;

 private:
  QSettings& writableSettings();
  void syncOrThrow();

  QString path_;
  std::unique_ptr<QSettings> settings_;  // none when the file is left alone
  QMap<QString, QVariant> memoryOnly_;   // the values then
};

}  // namespace korvane
