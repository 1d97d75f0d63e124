// The secret store over the operating system's keyring through qtkeychain (the Secret Service,
// libsecret, on Linux; the credential store on Windows). The plain-text fallback of the library
// stays off: without a keyring nothing is stored at all.
#pragma once

#include <QString>
#include <optional>

#include "platform/secret_store.h"

namespace korvane {

class TimerSource;

class KeychainSecretStore final : public SecretStore {
 public:
  static constexpr int kDefaultLimitMs = 10000;

  // Entries live under the service name; every keyring call that has not answered within limitMs
  // counts as Failed (a keyring that waits for an unlock prompt nobody answers, say). The timers
  // must outlive the store.
  KeychainSecretStore(QString service, TimerSource& timers, int limitMs = kDefaultLimitMs);

  // Available only when a sentinel entry can be written and deleted: a keyring that is locked
  // answers reads of missing keys with "not found" all the same, so a read proves nothing.
  QCoro::Task<bool> isAvailable() override;
  QCoro::Task<SecretRead> read(QString key) override;
  QCoro::Task<SecretStatus> write(QString key, QString value) override;
  QCoro::Task<SecretStatus> remove(QString key) override;

 private:
  QString service_;
  TimerSource& timers_;
  int limitMs_;
  std::optional<bool> available_;
};

}  // namespace korvane
