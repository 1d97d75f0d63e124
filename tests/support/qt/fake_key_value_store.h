// An in-memory preferences store. It keeps values in the form the INI store writes them, so
// reads convert exactly as they do on disk; failWrites makes every write and remove fail.
#pragma once

#include <QHash>

#include "platform/key_value_store.h"

namespace korvane::testing {

class FakeKeyValueStore final : public KeyValueStore {
 public:
  bool failWrites = false;
  int writeCount = 0;  // writes and removes that succeeded

  QCoro::Task<void> remove(QString key) override {
    failIfAsked();
    values_.remove(key);
    ++writeCount;
    co_return;
  }

 protected:
  std::optional<QVariant> load(const QString& key) const override {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd()) return std::nullopt;
    return *it;
  }

  QCoro::Task<void> save(QString key, QVariant value) override {
    failIfAsked();
    values_.insert(key, value);
    ++writeCount;
    co_return;
  }

 private:
  void failIfAsked() const {
    if (failWrites) throw KeyValueStoreError("FakeKeyValueStore: writes fail");
  }

  QHash<QString, QVariant> values_;
};

}  // namespace korvane::testing
