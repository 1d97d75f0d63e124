// The secret store of tests: values in memory, answered at once. It can play a machine without
// a keyring (every call Unavailable) and lets a test read what was kept.
#pragma once

#include <QMap>
#include <QString>

#include "platform/secret_store.h"

namespace korvane::testing {

class MemorySecretStore final : public SecretStore {
 public:
  explicit MemorySecretStore(bool available = true) : available_(available) {}

  QCoro::Task<bool> isAvailable() override { co_return available_; }

  QCoro::Task<SecretRead> read(QString key) override {
    if (!available_) co_return SecretRead{SecretStatus::Unavailable, {}};
    auto it = values_.find(key);
    if (it == values_.end()) co_return SecretRead{SecretStatus::NotFound, {}};
    co_return SecretRead{SecretStatus::Ok, *it};
  }

  QCoro::Task<SecretStatus> write(QString key, QString value) override {
    if (!available_) co_return SecretStatus::Unavailable;
    values_.insert(key, value);
    co_return SecretStatus::Ok;
  }

  QCoro::Task<SecretStatus> remove(QString key) override {
    if (!available_) co_return SecretStatus::Unavailable;
    values_.remove(key);
    co_return SecretStatus::Ok;
  }

  const QMap<QString, QString>& values() const { return values_; }
  QString value(const QString& key) const { return values_.value(key); }
  bool contains(const QString& key) const { return values_.contains(key); }

 private:
  bool available_;
  QMap<QString, QString> values_;
};

}  // namespace korvane::testing
