// Whether the backend's row under an id that a re-id derived is the re-id'd project's. The derived
// id of an old id is the same on every device, but a case twin or an id crafted to derive it can
// make it another project's: a row there is taken for this project only when it is proven so,
// by the old id's row or by its being this very text. Otherwise the local document becomes a
// project of its own, and nothing is taken from the row, written over it or deleted.
#include <QScopeGuard>

#include "core/safe_path.h"
#include "core/task_helpers.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/local_store_sync_access.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "data/storage/local_save_storage.h"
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

// The two documents are one but for "projectId": a re-id of the one to the other's id.
bool sameApartFromId(const QString& local, const QString& remote) {
  auto a = project_files::parseJsonObject(local.toUtf8());
  auto b = project_files::parseJsonObject(remote.toUtf8());
  if (!a || !b) return false;
  (*a)["projectId"] = "";
  (*b)["projectId"] = "";
  return sameDocument(QString::fromStdString(a->dump()), QString::fromStdString(b->dump()));
}

// Copies a pointer's row out, for use across waits.
std::optional<CloudProjectMeta> rowCopy(const std::vector<CloudProjectMeta>& rows,
                                        const QString& id) {
  const CloudProjectMeta* row = rowOf(rows, id);
  return row ? std::optional(*row) : std::nullopt;
}

}  // namespace

std::optional<ReIdRecord> CompositeSaveStorage::pendingReIdOf(const QString& projectId) const {
  const auto bytes = syncRecordBytes(projectId);
  return bytes ? parsePendingReIdRecord(*bytes, projectId) : std::nullopt;
}

QCoro::Task<std::optional<QString>> CompositeSaveStorage::settlePendingReId(
    std::shared_ptr<CloudSaveStorage> cloud, QString projectId, ReIdRecord reId,
    std::vector<CloudProjectMeta> rows) {
  auto self = shared_from_this();
  if (settlingReIds_.contains(projectId)) co_return std::nullopt;
  settlingReIds_.insert(projectId);
  const auto done = qScopeGuard([this, projectId] { settlingReIds_.remove(projectId); });
  const QString derived = reId.derivedId();
  const auto row = rowCopy(rows, derived);
  const auto oldRow = rowCopy(rows, reId.oldId);
  std::optional<QString> remote;
  std::optional<QString> oldBody;
  try {
    if (row) {
      auto fetching = cloud->load(derived);
      remote = co_await std::move(fetching);
    }
    if (oldRow) {
      auto fetching = cloud->load(reId.oldId);
      oldBody = co_await std::move(fetching);
    }
  } catch (...) {
    // Nothing is decided on half the facts: a later listing fetches both.
    SyncTelemetry::instance().record(QStringLiteral("reid_undecided"), projectId,
                                     classifyCloudError(std::current_exception()).text);
    co_return std::nullopt;
  }
  if (cloud_ != cloud) co_return std::nullopt;
  // Read after the waits: a save meanwhile is part of the text that moves or stays.
  const auto now = pendingReIdOf(projectId);
  if (!now || now->oldId != reId.oldId) co_return projectId;  // settled or removed meanwhile
  auto reading = local_->load(ProjectRef::byId(projectId));
  const auto text = co_await std::move(reading);
  if (!text || cloud_ != cloud) co_return std::nullopt;
  const QString name = nameFromJson(*text).value_or(projectId);
  if (rowOf(rows, projectId)) {
    // The backend holds the project under its own id: it synced as it is, and the record is no
    // re-id of the pass's. It goes, and the project syncs by the usual rules.
    try {
      localSync().deleteSidecar(projectId);
    } catch (const StorageError&) {
      co_return std::nullopt;
    }
    queue_.add(projectId, name, *text);
    setStatus(projectId, SyncStatus::syncing);
    co_return projectId;
  }

  // The derived id is free here unless a file holds it or a project this device knew left its
  // sidecar there (an earlier build's record of this very re-id does not count).
  const auto derivedRecord = syncRecordBytes(derived);
  const auto earlierReId = derivedRecord ? parseReIdRecord(*derivedRecord, derived) : std::nullopt;
  const bool freeHere = !localSync().hasDocumentEntry(derived) &&
                        (!derivedRecord || (earlierReId && earlierReId->oldId == reId.oldId));
  const bool proven = freeHere && (!row || (remote && sameApartFromId(*text, *remote)) ||
                                   (remote && reIdOfOldRow(*remote, oldBody, reId.oldId)));
  if (!proven) {
    auto keeping = keepAsOwnProject(projectId, name, rows);
    co_await std::move(keeping);
    co_return projectId;
  }
  auto moving = movePendingToDerived(projectId, *now, name, documentDigest(*text));
  if (!co_await std::move(moving)) co_return std::nullopt;
  // Under the derived id with an earlier build's record of the re-id: settled as that one.
  auto settling = settleReIdRow(cloud, derived, *now,
                                [this, derived] { return !uploading_.contains(derived); });
  const ReIdOutcome outcome = co_await std::move(settling);
  co_return outcome.settled == ReIdSettled::queued ? outcome.queuedId : derived;
}

QCoro::Task<bool> CompositeSaveStorage::movePendingToDerived(QString projectId, ReIdRecord reId,
                                                             QString name, QString digest) {
  auto self = shared_from_this();
  const QString derived = reId.derivedId();
  // The derived id's record goes down before the text moves there: stopped after the move, the
  // next start finds the text under the derived id with it, and the fresh id's record without a
  // document, and finishes the move (finishStoppedMoves); stopped before, the text is still under
  // the fresh id and is settled again.
  const bool recorded = syncRecordBytes(derived).has_value();
  try {
    localSync().writeSidecar(derived, encodeReIdRecord(derived, reId.oldId, reId.continued));
  } catch (const StorageError&) {
    co_return false;  // the next listing decides again
  }
  auto moving = localSync().moveToId(projectId, derived, digest);
  if (!co_await std::move(moving)) {
    // The text changed since it was compared, or the name is taken: nothing moved.
    if (!recorded) deleteSidecar(derived);
    co_return false;
  }
  // A save since landed under the fresh id again: its record stays, and the next listing meets
  // that text as a re-id of its own.
  if (!localSync().hasDocumentEntry(projectId)) deleteSidecar(projectId);
  queue_.remove(projectId);
  forgetProject(projectId);
  SyncTelemetry::instance().record(QStringLiteral("reid_proven"), derived, projectId);
  publishMove(projectId, derived, name);
  co_return true;
}

QCoro::Task<void> CompositeSaveStorage::keepAsOwnProject(QString projectId, QString name,
                                                         std::vector<CloudProjectMeta> rows) {
  auto self = shared_from_this();
  // Held until the rename is written: a duplicate meanwhile chooses another name.
  auto turning = localSync().takeNamingTurn();
  const LocalStoreSyncAccess::NamingTurn turn = co_await std::move(turning);
  auto naming = nameBesideRows(name, rows);
  const std::optional<QString> newName = co_await std::move(naming);
  if (!pendingReIdOf(projectId)) co_return;
  QString text;
  try {
    if (newName) {
      auto renaming = localSync().renameProject(ProjectRef::byId(projectId), *newName);
      text = (co_await std::move(renaming)).text;
    } else {
      auto reading = local_->load(ProjectRef::byId(projectId));
      const auto read = co_await std::move(reading);
      if (!read) co_return;
      text = *read;
    }
    // An ordinary project from now on, never synced: it goes up as a new row under its own id.
    localSync().deleteSidecar(projectId);
  } catch (const std::exception&) {
    co_return;  // the next listing decides again
  }
  SyncTelemetry::instance().record(QStringLiteral("reid_own_project"), projectId);
  // In place of a save queued while it waited: the file holds that save, renamed or not.
  queue_.add(projectId, newName.value_or(name), text);
  setStatus(projectId, SyncStatus::syncing);
  // The holders of the project (an open page, a card, a question) take the name the store gave
  // it, or a save of the open page would write the old one back.
  if (newName) publishMove(projectId, projectId, *newName);
}

QCoro::Task<std::optional<QString>> CompositeSaveStorage::nameBesideRows(
    QString name, std::vector<CloudProjectMeta> rows) {
  QStringList names;
  bool taken = false;
  for (const CloudProjectMeta& row : rows) {
    // A row no file can hold pushes no name aside.
    if (!isRecordId(row.id)) continue;
    names.append(row.name);
    taken = taken || row.name == name;
  }
  if (!taken) co_return std::nullopt;
  auto reading = local_->listAll();
  const QList<ProjectMeta> localRows = co_await std::move(reading);
  for (const ProjectMeta& local : localRows) names.append(local.name);
  co_return computeDuplicateName(name, names);
}

bool CompositeSaveStorage::hasCaseTwinRecord(const QString& projectId,
                                             const QHash<QString, QByteArray>& records) {
  if (records.contains(projectId)) return false;
  for (auto id = records.keyBegin(); id != records.keyEnd(); ++id) {
    if (*id != projectId && id->compare(projectId, Qt::CaseInsensitive) == 0 &&
        derivedProjectId(*id) == projectId) {
      return true;
    }
  }
  return false;
}

std::optional<ReIdRecord> CompositeSaveStorage::reIdRecordOf(const QString& projectId) const {
  auto bytes = syncRecordBytes(projectId);
  if (!bytes) {
    // Where case is ignored, an earlier build that moved an upper-case id's document to its
    // lower-case form found that name's record "there" (the old sidecar) and wrote none.
    try {
      bytes = localSync().readCaseTwinRecord(projectId);
    } catch (const StorageError&) {
    }
  }
  return bytes ? parseReIdRecord(*bytes, projectId) : std::nullopt;
}

QCoro::Task<CompositeSaveStorage::ReIdOutcome> CompositeSaveStorage::settleReIdRow(
    std::shared_ptr<CloudSaveStorage> cloud, QString projectId, ReIdRecord reId,
    std::function<bool()> free) {
  auto self = shared_from_this();
  // One settle per id: a second one, started meanwhile from another listing, would decide on a
  // text the first may have moved away, and move whatever the id holds by then.
  if (settlingReIds_.contains(projectId)) co_return ReIdOutcome{ReIdSettled::busy};
  settlingReIds_.insert(projectId);
  const auto done = qScopeGuard([this, projectId] { settlingReIds_.remove(projectId); });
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
  // Settled or removed while the rows came: the record read before is no longer the id's.
  if (const auto now = reIdRecordOf(projectId); !now || now->oldId != reId.oldId) {
    co_return ReIdOutcome{ReIdSettled::busy};
  }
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
  const CloudProjectMeta* oldRow = rowOf(rows, reId.oldId);
  const SyncSidecar::ReIdOf proven{reId.oldId,
                                   oldRow ? std::optional(oldRow->updatedAt) : std::nullopt};
  if (remote && sameDocument(*text, *remote)) {
    writeSidecar(projectId, row->updatedAt, *text, proven);
    setStatus(projectId, SyncStatus::cloud);
    co_return ReIdOutcome{ReIdSettled::synced};
  }
  if (remote && reIdOfOldRow(*remote, oldBody, reId.oldId)) {
    const auto oldRecord = syncRecordBytes(reId.oldId);
    std::optional<SyncSidecar> mine =
        oldRecord ? parseOwnSidecar(*oldRecord, reId.oldId) : std::nullopt;
    if (!mine) mine = reId.continued;
    if (mine && mine->serverUpdatedAt == oldRow->updatedAt) {
      // This device last synced the old row as it still is: the local text is its offline edit,
      // the newest, and goes up over the row as it was read.
      writeSidecar(projectId, row->updatedAt, *remote, proven);
      queueLocalText(name, *text);
      co_return ReIdOutcome{ReIdSettled::queued, projectId};
    }
    // Changed elsewhere since this device last synced, or never synced here: the backend wins
    // and the local text stays on offer.
    if (!writeBackup(projectId, *text)) co_return ReIdOutcome{ReIdSettled::busy};
    auto saving = localSync().write(*remote);
    co_await std::move(saving);
    writeSidecar(projectId, row->updatedAt, *remote, proven);
    setStatus(projectId, SyncStatus::cloud);
    publishReplaced(projectId);
    co_return ReIdOutcome{ReIdSettled::synced};
  }
  auto moving = becomeOwnProject(projectId, name, rows, documentDigest(*text));
  const ReIdOutcome outcome = co_await std::move(moving);
  // A save that landed under the id after the move keeps the records: the next listing meets
  // that text as this re-id again.
  if (outcome.settled == ReIdSettled::queued && !localSync().hasDocumentEntry(projectId)) {
    // The old id's project is this device's no more: neither its sidecar nor the record under
    // the derived id, which holds another project now, says otherwise.
    try {
      localSync().deleteOwnRecord(reId.oldId);
      if (reIdRecordOf(projectId)) localSync().deleteSidecar(projectId);
    } catch (const StorageError&) {
    }
  }
  co_return outcome;
}

QCoro::Task<CompositeSaveStorage::ReIdOutcome> CompositeSaveStorage::becomeOwnProject(
    QString projectId, QString name, std::vector<CloudProjectMeta> rows, QString digest) {
  auto self = shared_from_this();
  // Renamed as activation renames a local project whose name a backend row bears.
  std::optional<QString> newName;
  std::optional<QString> fresh;
  {
    auto turning = localSync().takeNamingTurn();
    const LocalStoreSyncAccess::NamingTurn turn = co_await std::move(turning);
    auto naming = nameBesideRows(name, rows);
    newName = co_await std::move(naming);
    // On the pool, and only while the file holds the text decided on: after these waits a pull
    // or a save may have put another there.
    try {
      auto moving = localSync().moveToOwnId(projectId, newName, digest);
      fresh = co_await std::move(moving);
    } catch (const StorageError&) {
    }
  }
  if (!fresh) co_return ReIdOutcome{ReIdSettled::busy};  // the next listing tries again
  // No text is left under the derived id, so the next start never meets its row with this one;
  // a page open on it follows the move, and a save under way sends nothing under the old one.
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
