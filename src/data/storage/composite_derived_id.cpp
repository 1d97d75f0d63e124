// Whether the backend's row under an id that a re-id derived is the re-id'd project's. The derived
// id of an old id is the same on every device, but a case twin or an id crafted to derive it can
// make it another project's: a row there is taken for this project only when it is proven so,
// by the old id's row or by its being this very text. Otherwise the local document becomes a
// project of its own, and nothing is taken from the row, written over it or deleted.
#include "core/safe_path.h"
#include "core/task_helpers.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/project_files.h"
#include "data/storage/sync_telemetry.h"
#include "engine/errors.h"

namespace korvane {
namespace {

const CloudProjectMeta* rowOf(const std::vector<CloudProjectMeta>& rows, const QString& id) {
  for (const CloudProjectMeta& row : rows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// D's body, with "projectId" set back to the old id, is the old row's text: a re-id of that row
// and nothing else. The old body is only compared, never saved, and held to the document cap.
bool reIdOfOldRow(const QString& remote, const std::optional<QString>& oldBody,
                  const QString& oldId) {
  if (!oldBody || oldBody->size() > project_files::kMaxDocumentBytes) return false;
  auto doc = project_files::parseJsonObject(remote.toUtf8());
  if (!doc) return false;
  (*doc)["projectId"] = oldId.toStdString();
  return sameDocument(QString::fromStdString(doc->dump()), *oldBody);
}

}  // namespace

std::optional<ReIdRecord> CompositeSaveStorage::reIdRecordOf(const QString& projectId) const {
  const auto bytes = sidecarBytes(projectId);
  return bytes ? parseReIdRecord(*bytes, projectId) : std::nullopt;
}

QCoro::Task<CompositeSaveStorage::ReIdOutcome> CompositeSaveStorage::settleReIdRow(
    std::shared_ptr<CloudSaveStorage> cloud, QString projectId, ReIdRecord reId,
    std::function<bool()> free) {
  auto self = shared_from_this();
  std::vector<CloudProjectMeta> rows;
  std::optional<QString> remote;
  std::optional<QString> oldBody;
  try {
    auto listing = cloud->list();
    rows = co_await std::move(listing);
    if (rowOf(rows, projectId)) {
      auto fetching = cloud->load(projectId);
      remote = co_await std::move(fetching);
    }
    if (rowOf(rows, reId.oldId)) {
      auto fetching = cloud->load(reId.oldId);
      oldBody = co_await std::move(fetching);
    }
  } catch (...) {
    // Nothing is decided on half the facts: a later listing fetches both.
    SyncTelemetry::instance().record(QStringLiteral("reid_undecided"), projectId,
                                     classifyCloudError(std::current_exception()).text);
    co_return ReIdOutcome{ReIdSettled::undecided};
  }
  if (cloud_ != cloud || !free()) co_return ReIdOutcome{ReIdSettled::busy};
  auto reading = local_->load(ProjectRef::byId(projectId));
  const auto text = co_await std::move(reading);
  if (!text || cloud_ != cloud || !free()) co_return ReIdOutcome{ReIdSettled::busy};
  const QString name = nameFromJson(*text).value_or(projectId);
  const CloudProjectMeta* row = rowOf(rows, projectId);
  if (!row) {
    // Nobody holds the derived id yet: the project goes up under it.
    queueLocalText(name, *text);
    co_return ReIdOutcome{ReIdSettled::queued, projectId};
  }
  if (remote && sameDocument(*text, *remote)) {
    writeSidecar(projectId, row->updatedAt, *text);
    setStatus(projectId, SyncStatus::cloud);
    co_return ReIdOutcome{ReIdSettled::synced};
  }
  if (remote && reIdOfOldRow(*remote, oldBody, reId.oldId)) {
    const CloudProjectMeta* oldRow = rowOf(rows, reId.oldId);
    const auto oldRecord = sidecarBytes(reId.oldId);
    std::optional<SyncSidecar> mine =
        oldRecord ? parseOwnSidecar(*oldRecord, reId.oldId) : std::nullopt;
    if (!mine) mine = reId.continued;
    if (mine && mine->serverUpdatedAt == oldRow->updatedAt) {
      // This device last synced the old row as it still is: the local text is its offline edit,
      // the newest, and goes up over the row as it was read.
      writeSidecar(projectId, row->updatedAt, *remote);
      queueLocalText(name, *text);
      co_return ReIdOutcome{ReIdSettled::queued, projectId};
    }
    // Changed elsewhere since this device last synced, or never synced here: the backend wins
    // and the local text stays on offer.
    if (!writeBackup(projectId, *text)) co_return ReIdOutcome{ReIdSettled::busy};
    auto saving = local_->write(*remote);
    co_await std::move(saving);
    writeSidecar(projectId, row->updatedAt, *remote);
    setStatus(projectId, SyncStatus::cloud);
    co_return ReIdOutcome{ReIdSettled::synced};
  }
  auto moving = becomeOwnProject(projectId, name, rows);
  co_return co_await std::move(moving);
}

QCoro::Task<CompositeSaveStorage::ReIdOutcome> CompositeSaveStorage::becomeOwnProject(
    QString projectId, QString name, std::vector<CloudProjectMeta> rows) {
  // Renamed as activation renames a local project whose name a backend row bears.
  QStringList names;
  bool taken = false;
  auto reading = local_->listAll();
  const QList<ProjectMeta> localRows = co_await std::move(reading);
  for (const ProjectMeta& local : localRows) names.append(local.name);
  for (const CloudProjectMeta& row : rows) {
    if (!isRecordId(row.id)) continue;
    names.append(row.name);
    taken = taken || row.name == name;
  }
  const std::optional<QString> newName =
      taken ? std::optional(computeDuplicateName(name, names)) : std::nullopt;
  std::optional<QString> fresh;
  try {
    fresh = local_->moveToOwnId(projectId, newName);
  } catch (const StorageError&) {
  }
  if (!fresh) co_return ReIdOutcome{ReIdSettled::busy};  // the next listing tries again
  // No text is left under the derived id, so the next start never meets its row with this one.
  // The record stays until the row's own text is pulled there: a save that an open page still
  // makes under the derived id is then queued and proven again, never uploaded over that row.
  queue_.remove(projectId);
  forgetProject(projectId);
  SyncTelemetry::instance().record(QStringLiteral("reid_own_project"), *fresh, projectId);
  // An open page, a card or a question still holding the derived id follows, or acts on nothing.
  publishMove(projectId, *fresh, newName.value_or(name));
  auto loading = local_->load(ProjectRef::byId(*fresh));
  const auto text = co_await std::move(loading);
  if (text) queueLocalText(newName.value_or(name), *text);
  co_return ReIdOutcome{ReIdSettled::queued, *fresh};
}

}  // namespace korvane
