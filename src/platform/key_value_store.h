// The preferences store: typed values under text keys. Reads are synchronous (implementations
// keep the values in memory); every write is a task that fails with KeyValueStoreError when the
// value could not be made durable.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace korvane {

class KeyValueStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  bool contains(const QString& key) const { return load(key).has_value(); }

  // Each read gives the fallback when the key is absent or its value is not of the kind asked.
  QString readText(const QString& key, const QString& fallback = {}) const;
  bool readBool(const QString& key, bool fallback) const;
  qint64 readInt(const QString& key, qint64 fallback) const;
  double readDouble(const QString& key, double fallback) const;
  QStringList readTextList(const QString& key, const QStringList& fallback = {}) const;

  QCoro::Task<void> writeText(QString key, QString value);
  QCoro::Task<void> writeBool(QString key, bool value);
  QCoro::Task<void> writeInt(QString key, qint64 value);
  QCoro::Task<void> writeDouble(QString key, double value);
  QCoro::Task<void> writeTextList(QString key, QStringList value);
  virtual QCoro::Task<void> remove(QString key) = 0;

 protected:
  // Values are kept as an INI file keeps them: scalars as text, lists as text lists. A stored
  // value reads back as a QString, a QStringList (a one-element list may come back as a QString)
  // or an invalid QVariant (an empty list); nullopt when the key is absent.
  virtual std::optional<QVariant> load(const QString& key) const = 0;
  virtual QCoro::Task<void> save(QString key, QVariant value) = 0;
};

}  // namespace korvane
