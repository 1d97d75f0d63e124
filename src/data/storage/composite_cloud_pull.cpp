// The download side of the cloud-mirrored store: activation, which brings the local projects and
// the backend's rows together when mirroring starts, the pull of newer backend rows, and the end
// of mirroring.
//
// Data safety: the queue lives in memory only, so a save that was still waiting for its upload
// when the application ended is found again here. A local document is replaced by the backend's
// only when the backend changed since this device last synced, or when it holds no save of its
// own; the replaced text is kept first: as a conflict backup the project offers, or, when it is
// just what this device last synced (its sidecar's digest), in the trash, unoffered. A project
// with a save of this session that the backend lacks (queued, uploading or refused) is never
// downloaded over or deleted. A project deleted elsewhere goes to the trash, not away. No row
// is deleted here: an old row that a re-id replaced stays for the devices that still hold it.
#include <deque>
#include <nlohmann/json.hpp>

#include "core/off_thread.h"
#include "core/safe_path.h"
#include "core/task_helpers.h"
#include "core/uuid.h"
#include "data/storage/composite_save_storage.h"
#include "data/storage/internal/folder_pass.h"
#include "data/storage/internal/local_store_sync_access.h"
#include "data/storage/internal/sync_sidecar.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/sync_telemetry.h"
#include "engine/errors.h"
#include "engine/models/json_nesting.h"

namespace korvane {
namespace {

void record(const char* event, std::optional<QString> projectId = std::nullopt,
            std::optional<QString> details = std::nullopt) {
  SyncTelemetry::instance().record(QString::fromLatin1(event), std::move(projectId),
                                   std::move(details));
}

// Decoded into sorted maps, so member order plays no part in a comparison.
nlohmann::json unordered(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return parseOutsideJson<nlohmann::json>(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// A project's text as activation read it on the pool, with what is queued of it.
struct PooledRead {
  std::optional<QString> text;
  std::optional<AssignedId> assigned;  // none when there is no text, or it failed
  std::exception_ptr failure;          // assignLegacyId's, thrown where the text is queued
  std::uint64_t changesBefore = 0;     // the store's change count before the read
};

// Reads projects on the pool in their order, a few at a time and a few batches ahead, and gives
// them back one by one: the calling (UI) thread only takes what was read and decoded. The work
// holds nothing of the store.
class PooledReads {
 public:
  static constexpr qsizetype kBatch = 8;
  static constexpr std::size_t kAhead = 3;

  PooledReads(QString folder, QList<ProjectRef> projects, const std::uint64_t* changes)
      : folder_(std::move(folder)), projects_(std::move(projects)), changes_(changes) {}

  QCoro::Task<PooledRead> next() {
    while (at_ >= ready_.size()) {
      fill();
      auto batch = std::move(running_.front());
      running_.pop_front();
      ready_ = co_await std::move(batch);
      at_ = 0;
    }
    fill();
    co_return std::move(ready_[at_++]);
  }

 private:
  void fill() {
    while (running_.size() < kAhead && launched_ < projects_.size()) {
      const QList<ProjectRef> batch = projects_.mid(launched_, kBatch);
      launched_ += batch.size();
      const std::uint64_t before = *changes_;
      running_.push_back(runOffThread<std::vector<PooledRead>>(
          [folder = folder_, batch, before] { return readBatch(folder, batch, before); }));
    }
  }

  static std::vector<PooledRead> readBatch(const QString& folder, const QList<ProjectRef>& batch,
                                           std::uint64_t before) {
    std::vector<PooledRead> reads;
    for (const ProjectRef& project : batch) {
      PooledRead read;
      read.changesBefore = before;
      try {
        read.text = LocalStoreSyncAccess::readOnPool(folder, project);
      } catch (const StorageError&) {
        // As a project that is not there: skipped.
      }
      if (read.text) {
        try {
          read.assigned = assignLegacyId(*read.text);
        } catch (...) {
          read.failure = std::current_exception();
        }
      }
      reads.push_back(std::move(read));
    }
    return reads;
  }

  QString folder_;
  QList<ProjectRef> projects_;
  const std::uint64_t* changes_;
  qsizetype launched_ = 0;
  std::deque<QCoro::Task<std::vector<PooledRead>>> running_;
  std::vector<PooledRead> ready_;
  std::size_t at_ = 0;
};

}  // namespace

AssignedId assignLegacyId(const QString& text) {
  using Json = nlohmann::ordered_json;
  const QByteArray bytes = text.toUtf8();
  Json doc = parseOutsideJson<Json>(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!doc.is_object()) throw ArgumentError("The project document is not a JSON object");
  const auto it = doc.find("projectId");
  if (it != doc.end() && !it->is_null()) {
    if (!it->is_string()) throw FormatError("projectId must be text");
    return {QString::fromStdString(it->get<std::string>()), text};
  }
  const QString id = newUuidV4();
  doc["projectId"] = id.toStdString();
  return {id, QString::fromStdString(doc.dump())};
}

bool sameDocument(const QString& a, const QString& b) {
  const auto left = unordered(a);
  return !left.is_discarded() && left == unordered(b);
}

bool CompositeSaveStorage::holdsUnsyncedSave(const QString& projectId) const {
  return queue_.containsKey(projectId) || uploading_.contains(projectId) ||
         getStatus(projectId) == SyncStatus::error;
}

QCoro::Task<std::optional<QString>> CompositeSaveStorage::tryLoad(
    std::shared_ptr<CloudSaveStorage> cloud, QString id) {
  if (!cloud) co_return std::nullopt;
  try {
    auto loading = cloud->load(id);
    co_return co_await std::move(loading);
  } catch (...) {
    co_return std::nullopt;
  }
}

// ---- activation ----------------------------------------------------------------------------

QCoro::Task<void> CompositeSaveStorage::activateCloud(std::shared_ptr<CloudSaveStorage> cloud) {
  auto self = shared_from_this();
  record("activate_cloud");
  // One at a time: two would rename and queue the same projects twice.
  while (activation_) {
    auto running = activation_->wait();
    co_await std::move(running);
  }
  cloud_ = std::move(cloud);
  const std::uint64_t epoch = ++epoch_;
  auto done = std::make_shared<Completion<void>>();
  activation_ = done;
  std::exception_ptr failure;
  try {
    auto steps = activateSteps(cloud_, epoch);
    co_await std::move(steps);
  } catch (...) {
    failure = std::current_exception();
  }
  activation_.reset();
  done->complete();  // waiters learn only that it ended; the failure is this caller's
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> CompositeSaveStorage::activateSteps(std::shared_ptr<CloudSaveStorage> cloud,
                                                      std::uint64_t epoch) {
  if (!cloud) co_return;
  std::optional<std::vector<CloudProjectMeta>> rows;
  try {
    auto listing = cloud->list();
    rows = co_await std::move(listing);
  } catch (...) {
  }
  if (!activationLive(cloud, epoch)) co_return;
  // Every local project, not the newest a list shows: an older one changed offline must meet
  // its backend row here, or the pull would replace it. A name given from here on (a duplicate)
  // is taken too.
  qsizetype givenSeen = localSync().namesGiven().size();
  auto reading = local_->listAll();
  const QList<ProjectMeta> localRows = co_await std::move(reading);
  if (!rows) {
    // The next trigger uploads them; no pull and no drain now.
    auto queueing = queueLocalRows(cloud, epoch, localRows);
    co_await std::move(queueing);
    co_return;
  }

  QHash<QString, CloudProjectMeta> byId;
  QSet<QString> cloudNames;
  QStringList names;
  for (const auto& row : localRows) names.append(row.name);
  for (const auto& row : *rows) {
    // A row no file can hold is no project of this version: its name pushes none aside (the
    // project a re-id took from it would else become "(2)" on every device).
    if (!isRecordId(row.id)) continue;
    byId.insert(row.id, row);
    cloudNames.insert(row.name);
    names.append(row.name);
  }
  // Every sync record from one listing, read off the UI thread after the listing's pass (which
  // records a re-id): adopting a row goes by its project's.
  RecordsRead records;
  try {
    auto readingRecords = readRecordsOffThread();
    records = co_await std::move(readingRecords);
  } catch (const StorageError&) {
    // None can be read: each row is fetched.
  }
  if (!activationLive(cloud, epoch)) co_return;
  {
    // Before any row meets its project: the sync record a row writes would take the place of
    // an earlier build's record of a move stopped halfway.
    auto finishing = afterStoppedMoves(std::move(records), localRows);
    records = co_await std::move(finishing);
    if (!activationLive(cloud, epoch)) co_return;
  }

  // A re-id not yet proven: the pull below decides where it goes, before any row is pulled.
  const auto pending = [&records](const std::optional<QString>& id) {
    const auto record = id ? records.bytes.constFind(*id) : records.bytes.constEnd();
    return record != records.bytes.constEnd() && parsePendingReIdRecord(*record, *id);
  };
  // The projects the backend lacks are read and decoded ahead on the pool, in the list's order.
  QList<ProjectRef> unlisted;
  for (const ProjectMeta& row : localRows) {
    if (!pending(row.projectId) && !(row.projectId && byId.contains(*row.projectId))) {
      unlisted.append(ProjectRef::of(row));
    }
  }
  PooledReads reads(local_->dir(), std::move(unlisted), &changes_);

  for (const ProjectMeta& row : localRows) {
    if (!activationLive(cloud, epoch)) co_return;
    // By the row's id: another local project may bear the same name.
    const auto& id = row.projectId;
    if (pending(id)) continue;
    if (id && byId.contains(*id)) {
      // Read off the UI thread: a start meets hundreds of these.
      const std::uint64_t before = changes_;
      auto reading = localSync().loadOffThread(ProjectRef::of(row));
      const auto text = co_await std::move(reading);
      // A save, rename or delete since the read decides for itself.
      if (!text || changedSince(*id, before)) continue;
      auto adopting = adoptCloudRow(cloud, row.name, byId.value(*id), *text, records);
      co_await std::move(adopting);
      continue;
    }
    auto reading = reads.next();
    const PooledRead read = co_await std::move(reading);
    if (!activationLive(cloud, epoch)) co_return;
    if (!read.text) continue;
    // The text was read before a save, rename or delete of this session: that one decides.
    const QString readId = read.assigned ? read.assigned->id : id.value_or(QString());
    if (changedSince(readId, read.changesBefore)) continue;
    if (cloudNames.contains(row.name)) {
      // Another project holds the name in the backend: this one uploads as its own row, named in
      // the local store's naming turn, so a duplicate started meanwhile never takes the same.
      auto turning = localSync().takeNamingTurn();
      const LocalStoreSyncAccess::NamingTurn turn = co_await std::move(turning);
      if (!activationLive(cloud, epoch)) co_return;
      if (changedSince(readId, read.changesBefore)) continue;
      names.append(localSync().namesGiven().mid(givenSeen));
      const QString name = computeDuplicateName(row.name, names);
      names.append(name);
      auto renaming = localSync().renameProject(ProjectRef::of(row), name);
      const LocalStoreSyncAccess::WrittenProject renamed = co_await std::move(renaming);
      givenSeen = localSync().namesGiven().size();
      // The file holds its id, so the text needs no decoding again.
      queueAssigned(name, {renamed.projectId, renamed.text});
      continue;
    }
    if (read.failure) std::rethrow_exception(read.failure);
    queueAssigned(row.name, *read.assigned);
  }
  if (!activationLive(cloud, epoch)) co_return;

  // The ids the pull goes by are those read above: adopting a row keeps its project's id.
  auto pull = pullCloudUpdates(localRows);
  co_await std::move(pull);
  if (!activationLive(cloud, epoch)) co_return;
  // The drain goes on by itself when it takes longer.
  auto draining = withTimeout(drainIfOnline(), kActivationDrainLimitMs, *timers_);
  co_await std::move(draining);
}

QCoro::Task<void> CompositeSaveStorage::queueLocalRows(std::shared_ptr<CloudSaveStorage> cloud,
                                                       std::uint64_t epoch,
                                                       QList<ProjectMeta> rows) {
  QList<ProjectRef> projects;
  for (const ProjectMeta& row : rows) projects.append(ProjectRef::of(row));
  PooledReads reads(local_->dir(), std::move(projects), &changes_);
  for (const ProjectMeta& row : rows) {
    auto reading = reads.next();
    const PooledRead read = co_await std::move(reading);
    if (!activationLive(cloud, epoch)) co_return;
    if (!read.text) continue;
    if (read.failure) std::rethrow_exception(read.failure);
    // Read before a save, rename or delete of this session: that one decides.
    if (changedSince(read.assigned->id, read.changesBefore)) continue;
    queueAssigned(row.name, *read.assigned);
  }
}

void CompositeSaveStorage::queueLocalText(const QString& name, const QString& text) {
  queueAssigned(name, assignLegacyId(text));
}

void CompositeSaveStorage::queueAssigned(const QString& name, const AssignedId& assigned) {
  // A save of this session already carries the project's newest text.
  if (queue_.containsKey(assigned.id) || uploading_.contains(assigned.id)) return;
  queue_.add(assigned.id, name, assigned.text);
  setStatus(assigned.id, SyncStatus::syncing);
}

QCoro::Task<void> CompositeSaveStorage::adoptCloudRow(std::shared_ptr<CloudSaveStorage> cloud,
                                                      QString name, CloudProjectMeta row,
                                                      QString readText, RecordsRead records) {
  const auto record = records.bytes.constFind(row.id);
  std::optional<ReIdRecord> reId =
      record == records.bytes.constEnd() ? std::nullopt : parseReIdRecord(*record, row.id);
  if (record == records.bytes.constEnd() && hasCaseTwinRecord(row.id, records.bytes)) {
    reId = reIdRecordOf(row.id);  // read as an earlier build's record where case is ignored
  }
  if (reId) {
    // The row under the id a re-id here derived may be another project's.
    const QString id = row.id;
    auto settling = settleReIdRow(cloud, id, *reId, [this, id] { return !holdsUnsyncedSave(id); });
    co_await std::move(settling);
    co_return;
  }
  {
    // Unchanged on both sides since this device last synced: there is no body to fetch. A save
    // since the text was read is under way or settled, and decides for itself.
    const auto sidecar = lastSyncOf(row.id, &records);
    if (sidecar && sidecar->serverUpdatedAt == row.updatedAt && sidecar->documentSha256 &&
        documentDigest(readText) == *sidecar->documentSha256 && !holdsUnsyncedSave(row.id)) {
      setStatus(row.id, SyncStatus::cloud);
      co_return;
    }
  }
  const std::uint64_t removals = removals_;
  auto fetching = tryLoad(cloud, row.id);
  const auto remote = co_await std::move(fetching);
  // A save or a delete since decides.
  if (cloud_ != cloud || holdsUnsyncedSave(row.id) || removedSince(row.id, removals)) co_return;
  const auto synced = serverTime(row.id);
  if (synced && *synced > row.updatedAt) co_return;  // uploaded or pulled since the list

  // Read now, after the last wait, so no save of this session can slip in between.
  auto reading = local_->load(ProjectRef::byId(row.id));
  const auto text = co_await std::move(reading);
  if (!text) co_return;
  if (!remote || idFrom(*remote) != row.id) {
    // Nothing to compare with: the drain's sidecar rule decides.
    queueLocalText(name, *text);
    co_return;
  }
  if (sameDocument(*text, *remote)) {
    writeSidecar(row.id, row.updatedAt, *text);
    setStatus(row.id, SyncStatus::cloud);
    co_return;
  }
  const auto sidecar = lastSyncOf(row.id);
  if (sidecar && sidecar->serverUpdatedAt == row.updatedAt) {
    // The backend is unchanged since this device last synced: the local text is a save that
    // never reached it.
    queueLocalText(name, *text);
    co_return;
  }
  // Changed elsewhere (or never synced here): the backend wins, and the local text stays on
  // offer unless it is just what this device last synced.
  if (!keepBeforeReplacing(row.id, *text)) {
    // Nothing replaces the local text without a backup: the drain's conflict rule tries again.
    queueLocalText(name, *text);
    co_return;
  }
  auto saving = localSync().write(*remote);
  co_await std::move(saving);
  writeSidecar(row.id, row.updatedAt, *remote);
  setStatus(row.id, SyncStatus::cloud);
  publishReplaced(row.id);
}

bool CompositeSaveStorage::holdsOnlySynced(const QString& projectId, const QString& text) {
  const auto bytes = syncRecordBytes(projectId);
  // Without the digest (an older version's sidecar) nothing proves it.
  const auto sidecar = bytes ? parseSidecar(*bytes) : std::nullopt;
  return sidecar && sidecar->projectId == projectId && sidecar->documentSha256 &&
         documentDigest(text) == *sidecar->documentSha256;
}

// ---- the pull ------------------------------------------------------------------------------

QCoro::Task<void> CompositeSaveStorage::pullCloudUpdates(QList<ProjectMeta> localRows) {
  auto self = shared_from_this();
  auto cloud = cloud_;
  if (!cloud) co_return;
  const std::uint64_t removals = removals_;
  std::optional<std::vector<CloudProjectMeta>> rows;
  try {
    auto listing = withTimeout(cloud->list(), kPullListLimitMs, *timers_);
    rows = co_await std::move(listing);
  } catch (...) {
    record("list_cloud_error", std::nullopt, classifyCloudError(std::current_exception()).text);
    co_return;
  }
  if (!rows) {
    record("list_cloud_timeout");
    co_return;
  }
  if (cloud_ != cloud) co_return;
  // One listing of the sync records for the whole pull, read off the UI thread.
  RecordsRead records;
  try {
    auto reading = readRecordsOffThread();
    records = co_await std::move(reading);
  } catch (const StorageError&) {
    co_return;  // the folder cannot be used: the next pull tries again
  }
  if (cloud_ != cloud) co_return;

  QSet<QString> localIds;
  for (const auto& row : localRows) {
    if (row.projectId) localIds.insert(*row.projectId);
  }
  // A move an earlier run stopped halfway is finished before any row can be pulled into the id
  // it left: that id's backups are the moved text's.
  auto finishing = afterStoppedMoves(std::move(records), localRows);
  records = co_await std::move(finishing);
  if (cloud_ != cloud) co_return;
  QSet<QString> cloudIds;
  for (const auto& row : *rows) cloudIds.insert(row.id);

  // Re-ids not yet proven first: a row under a derived id is pulled only once it is known
  // whether it is the project of a document here.
  QSet<QString> undecided;
  for (auto record = records.bytes.constBegin(); record != records.bytes.constEnd(); ++record) {
    if (cloud_ != cloud) co_return;
    const auto reId = parsePendingReIdRecord(record.value(), record.key());
    if (!reId) continue;
    if (!localIds.contains(record.key())) {
      // A re-id the pass has yet to finish: its document is no row yet.
      undecided.insert(reId->derivedId());
      continue;
    }
    auto settling = settlePendingReId(cloud, record.key(), *reId, *rows);
    const std::optional<QString> settled = co_await std::move(settling);
    if (settled) {
      localIds.insert(*settled);
    } else {
      undecided.insert(reId->derivedId());
    }
  }
  if (cloud_ != cloud) co_return;

  // Rows this version cannot open are named afresh at each pull, and dropped once gone.
  QHash<QString, CloudProjectMeta> refusedBefore;
  refusedBefore.swap(refused_);
  for (const CloudProjectMeta& row : *rows) {
    if (cloud_ != cloud) co_return;
    if (undecided.contains(row.id)) continue;
    if (!isRecordId(row.id)) {
      if (continuesHere(row, localIds, records.bytes)) continue;
      // No file can carry the id, so its body could never be saved: not fetched at all, and
      // named.
      record("pull_refused_id", row.id);
      refused_.insert(row.id, row);
      continue;
    }
    // A body that named another id is not fetched again until the row changes.
    const auto seen = refusedBefore.constFind(row.id);
    if (seen != refusedBefore.constEnd() && seen->updatedAt == row.updatedAt) {
      refused_.insert(row.id, row);
      continue;
    }
    if (localIds.contains(row.id)) {
      const auto sidecar = lastSyncOf(row.id, &records);
      if (sidecar && sidecar->serverUpdatedAt >= row.updatedAt) continue;
    }
    auto pulling = pullCloudRow(cloud, row, removals);
    co_await std::move(pulling);
  }
  for (const ProjectMeta& row : localRows) {
    if (cloud_ != cloud) co_return;
    const auto& id = row.projectId;
    // A record written since the pull read them is an upload's, whose row the backend then holds.
    if (!id || cloudIds.contains(*id) || holdsUnsyncedSave(*id) || !records.bytes.contains(*id) ||
        !lastSyncOf(*id)) {
      continue;
    }
    auto dropping = dropDeletedElsewhere(cloud, *id);
    co_await std::move(dropping);
  }
  // The old sidecar of a project re-id'd here whose old row is gone (an earlier build retired
  // it): the listing that finds the row gone deletes it.
  if (cloud_ != cloud) co_return;
  try {
    // The records this pull read name them: the folder is not listed again.
    for (auto oldId = records.bytes.keyBegin(); oldId != records.bytes.keyEnd(); ++oldId) {
      const auto derived = derivedProjectId(*oldId);
      if (cloudIds.contains(*oldId) || !derived || !cloudIds.contains(*derived) ||
          !localIds.contains(*derived)) {
        continue;
      }
      localSync().deleteRetiredSidecar(*oldId, records.bytes);
    }
  } catch (const StorageError&) {
    // The next listing tries again.
  }
}

QCoro::Task<CompositeSaveStorage::RecordsRead> CompositeSaveStorage::afterStoppedMoves(
    RecordsRead records, QList<ProjectMeta> localRows) {
  QSet<QString> localIds;
  for (const ProjectMeta& row : localRows) {
    if (row.projectId) localIds.insert(*row.projectId);
  }
  QStringList ids;
  for (auto it = records.bytes.constBegin(); it != records.bytes.constEnd(); ++it) {
    const QString& id = it.key();
    if (settlingReIds_.contains(id)) continue;
    // An earlier build's record of a move (this build's have a file of their own, which every
    // listing finishes), or the record of a re-id not yet proven whose document is no row.
    if (parseMoveRecord(it.value(), id) ||
        (!localIds.contains(id) && parsePendingReIdRecord(it.value(), id))) {
      ids.append(id);
    }
  }
  if (ids.isEmpty()) co_return records;
  try {
    auto running = localSync().finishStoppedMoves(ids);
    const QStringList finished = co_await std::move(running);
    for (const QString& id : finished) record("stopped_move_finished", id);
    if (finished.isEmpty()) co_return records;
    auto reading = readRecordsOffThread();
    co_return co_await std::move(reading);
  } catch (const StorageError&) {
    co_return records;  // the next listing tries again
  }
}

QCoro::Task<void> CompositeSaveStorage::pullCloudRow(std::shared_ptr<CloudSaveStorage> cloud,
                                                     CloudProjectMeta row,
                                                     std::uint64_t removalsBefore) {
  if (queue_.containsKey(row.id)) {
    // Left to the drain, whose conflict rule keeps both documents.
    record("unexpected_queued_entry_during_pull", row.id);
    co_return;
  }
  if (const auto reId = reIdRecordOf(row.id); reId && localSync().hasDocumentEntry(row.id)) {
    // A file re-id'd during the session meets the row under the id it derived.
    const QString id = row.id;
    auto settling = settleReIdRow(cloud, id, *reId, [this, id] { return !holdsUnsyncedSave(id); });
    const ReIdOutcome outcome = co_await std::move(settling);
    if (outcome.settled == ReIdSettled::queued) fireAndForget(drainIfOnline());
    co_return;
  }
  try {
    auto fetching = cloud->load(row.id);
    const auto remote = co_await std::move(fetching);
    if (!remote || cloud_ != cloud) co_return;
    // Checked after the wait: a save or a delete may have come while the list or the document
    // was on its way. A deleted project written back here would come back with a sidecar, and
    // the next drain would take the user's later save of it for one deleted on another device.
    if (holdsUnsyncedSave(row.id) || removedSince(row.id, removalsBefore)) co_return;
    const auto synced = serverTime(row.id);
    if (synced && *synced > row.updatedAt) co_return;
    // The file is chosen by the document's own id: another project's must not be overwritten.
    if (idFrom(*remote) != row.id) {
      record("pull_refused_body", row.id);
      refused_.insert(row.id, row);
      co_return;
    }
    // A local text that differs (a restored backup, an edit of an older version) is kept as a
    // backup before the backend's replaces it; without one it stays. The text this device last
    // synced holds nothing of its own to keep.
    auto reading = local_->load(ProjectRef::byId(row.id));
    const auto current = co_await std::move(reading);
    if (cloud_ != cloud || holdsUnsyncedSave(row.id)) co_return;
    // A file there that does not open as the project is no copy of it to replace: a re-id stopped
    // between its move and its rewrite, which the next pass finishes, or a file that cannot be
    // read, whose text may be the only one left.
    if (!current && localSync().hasDocumentEntry(row.id)) co_return;
    const bool differs = current && !sameDocument(*current, *remote);
    if (differs && !keepBeforeReplacing(row.id, *current)) co_return;
    auto saving = localSync().write(*remote);
    co_await std::move(saving);
    writeSidecar(row.id, row.updatedAt, *remote);
    setStatus(row.id, SyncStatus::cloud);
    if (differs) publishReplaced(row.id);
  } catch (...) {
    // The next pull tries again.
  }
}

bool CompositeSaveStorage::continuesHere(const CloudProjectMeta& row, const QSet<QString>& localIds,
                                         const QHash<QString, QByteArray>& records) const {
  // An id alone proves nothing: a case twin, or an id crafted to derive another project's,
  // names a row this device never held, and a row written since is another device's edit.
  const auto derived = derivedProjectId(row.id);
  if (!derived || !localIds.contains(*derived)) return false;
  // The project under the derived id was proven the old row's (read now: the pull may have just
  // settled it), or, re-id'd by an earlier build, still holds the old id's sidecar at the row's
  // time; a project that turned out another's leaves neither.
  if (const auto bytes = syncRecordBytes(*derived)) {
    const auto own = parseOwnSidecar(*bytes, *derived);
    if (own && own->reIdOf && own->reIdOf->oldId == row.id) {
      return own->reIdOf->oldRowAt == row.updatedAt;
    }
  }
  const auto bytes = records.constFind(row.id);
  const auto own = bytes == records.constEnd() ? std::nullopt : parseOwnSidecar(*bytes, row.id);
  return own && own->serverUpdatedAt == row.updatedAt;
}

QCoro::Task<void> CompositeSaveStorage::dropDeletedElsewhere(
    std::shared_ptr<CloudSaveStorage> cloud, QString id) {
  // Asked again just before: a save of this session may have brought the row back since.
  std::optional<UtcTime> rowTime;
  try {
    auto asking = cloud->getUpdatedAt(id);
    rowTime = co_await std::move(asking);
  } catch (...) {
    co_return;
  }
  if (rowTime || cloud_ != cloud || holdsUnsyncedSave(id)) co_return;
  // By id: another project may have the same display name. Into the trash, not gone: a
  // backend that lists nothing by mistake must not wipe the partition for good.
  auto trashing = localSync().moveToTrashById(id);
  try {
    co_await std::move(trashing);
  } catch (const StorageError& error) {
    // The project stays as it is, sidecar and all, for the next pull to try again; one that
    // cannot be moved never fails the listing of the others.
    record("pull_trash_error", id, QString::fromUtf8(error.what()));
    co_return;
  }
  deleteSidecar(id);
  forgetProject(id);
}

// ---- the end of mirroring ------------------------------------------------------------------

void CompositeSaveStorage::deactivateCloud() {
  record("deactivate_cloud");
  dispose();
  cloud_.reset();
  ++epoch_;  // an activation under way stops at its next wait
  serverTimes_.clear();
  timeRecordedAt_.clear();
  for (auto it = statuses_.begin(); it != statuses_.end(); ++it) it.value() = SyncStatus::local;
  errors_.clear();
  publishStatuses(true);
}

}  // namespace korvane
