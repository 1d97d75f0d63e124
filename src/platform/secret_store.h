// Protected per-user storage for credentials (the backend session, a sign-in link's verifier, a
// refresh token set aside): the operating system's keyring, never a file of ours or the
// preferences. Keys are short names of our own; values are texts.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace korvane {

enum class SecretStatus {
  Ok,
  NotFound,     // read only: no value under the key
  Unavailable,  // no usable keyring (none running, locked, no backend)
  Failed,       // the keyring refused or did not answer
};

struct SecretRead {
  SecretStatus status = SecretStatus::NotFound;
  QString value;  // set only with Ok

  bool ok() const { return status == SecretStatus::Ok; }
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // Whether secrets can be kept at all. Asked once and remembered.
  virtual QCoro::Task<bool> isAvailable() = 0;

  virtual QCoro::Task<SecretRead> read(QString key) = 0;
  // Replaces any earlier value.
  virtual QCoro::Task<SecretStatus> write(QString key, QString value) = 0;
  // Removing a key that holds nothing is Ok.
  virtual QCoro::Task<SecretStatus> remove(QString key) = 0;
};

// "Ok", "NotFound", ... for log lines.
QString secretStatusName(SecretStatus status);

}  // namespace korvane
