// The cloud side of project storage: one row per project of the signed-in user on the backend.
// Only the cloud-mirrored project store calls it; failures reach that caller unchanged.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <vector>

#include "core/utc_time.h"

namespace korvane {

// One row of the cloud list.
struct CloudProjectMeta {
  QString id;
  QString name;  // empty when the row has none
  UtcTime updatedAt;

  friend bool operator==(const CloudProjectMeta&, const CloudProjectMeta&) = default;
};

class CloudSaveStorage {
 public:
  virtual ~CloudSaveStorage() = default;

  // The user's projects, newest first.
  virtual QCoro::Task<std::vector<CloudProjectMeta>> list() = 0;
  // The document text, or none when the user has no such project or it has no body.
  virtual QCoro::Task<std::optional<QString>> load(QString id) = 0;
  // Writes the document (a JSON text) and gives the row's new time.
  virtual QCoro::Task<UtcTime> upsert(QString id, QString text) = 0;
  // Writes the document only while the row is as the caller last read it: with a time, only
  // over a row that still has that time; without one, only when there is no row. Gives the
  // row's new time, or none when the row had changed (nothing written then).
  virtual QCoro::Task<std::optional<UtcTime>> writeIfUnchanged(QString id, QString text,
                                                               std::optional<UtcTime> seen) = 0;
  // The row's time, or none when the user has no such project.
  virtual QCoro::Task<std::optional<UtcTime>> getUpdatedAt(QString id) = 0;
  // Removes the project's row; a missing one is no error.
  virtual QCoro::Task<void> remove(QString id) = 0;
};

}  // namespace korvane
