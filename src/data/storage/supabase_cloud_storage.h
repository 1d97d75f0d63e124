// The cloud store over the backend's table "projects" (id, owner, name, body, updated_at): the
// application writes id, owner and body; the backend keeps name and updated_at. Every request is
// filtered by the session user as owner; nothing is cached, retried or caught here.
#pragma once

#include <nlohmann/json.hpp>

#include "data/storage/cloud_save_storage.h"

namespace korvane {

class BackendClient;

class SupabaseCloudStorage final : public CloudSaveStorage {
 public:
  // Borrows the application's client, which must outlive the store.
  explicit SupabaseCloudStorage(BackendClient& client) : client_(client) {}

  QCoro::Task<std::vector<CloudProjectMeta>> list() override;
  QCoro::Task<std::optional<QString>> load(QString id) override;
  QCoro::Task<UtcTime> upsert(QString id, QString text) override;
  QCoro::Task<std::optional<UtcTime>> writeIfUnchanged(QString id, QString text,
                                                       std::optional<UtcTime> seen) override;
  QCoro::Task<std::optional<UtcTime>> getUpdatedAt(QString id) override;
  QCoro::Task<void> remove(QString id) override;

 private:
  // The session user's id; a StateError (not an authentication error) when nobody is signed
  // in, raised before any request is built.
  QString uid() const;
  // The row {id, owner, body} of a document text; FormatError for a text that is not JSON.
  nlohmann::ordered_json rowOf(const QString& id, const QString& owner, const QString& text) const;
  // The user's row with that id (at most one), sent at once; not a coroutine, so the store
  // need not outlive the request.
  QCoro::Task<std::optional<nlohmann::ordered_json>> ownRow(const QString& id,
                                                            const QString& columns);

  BackendClient& client_;
};

}  // namespace korvane
