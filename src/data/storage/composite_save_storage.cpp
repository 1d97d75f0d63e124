#include "data/storage/composite_save_storage.h"

#include <QTimer>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/error_hooks.h"
#include "core/log.h"
#include "core/safe_path.h"
#include "core/task_helpers.h"
#include "data/storage/cloud_save_storage.h"
#include "data/storage/internal/local_store_sync_access.h"
#include "data/storage/internal/sync_sidecar.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/sync_telemetry.h"
#include "engine/clock.h"
#include "engine/errors.h"
#include "engine/models/json_nesting.h"
#include "platform/backend/auth_types.h"
#include "platform/backend/backend_errors.h"
#include "platform/connectivity_monitor.h"

namespace korvane {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kLogTag[] = "sync";
const char* const kMissingId = "projectId must be assigned by SimController before save";

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

void track(const QString& event, std::optional<QString> projectId = std::nullopt,
           std::optional<QString> details = std::nullopt) {
  SyncTelemetry::instance().record(event, std::move(projectId), std::move(details));
}

std::optional<QString> textMember(const QString& text, const char* key) {
  const QByteArray bytes = text.toUtf8();
  const Json doc = parseOutsideJson<Json>(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!doc.is_object()) return std::nullopt;
  const auto it = doc.find(key);
  if (it == doc.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

}  // namespace

// ---- failures ------------------------------------------------------------------------------

CloudError classifyCloudError(const std::exception_ptr& error) {
  using Kind = CloudError::Kind;
  try {
    std::rethrow_exception(error);
  } catch (const NetworkError& e) {
    return {Kind::network, e.message()};
  } catch (const AuthRetryableFetchError& e) {
    return {Kind::network, e.message()};
  } catch (const TimeoutError& e) {
    return {Kind::network, e.message()};
  } catch (const AuthSessionMissing& e) {
    return {Kind::auth, e.message()};
  } catch (const AuthError& e) {
    return {e.status() == 401 ? Kind::auth : Kind::terminal, e.message()};
  } catch (const RestError& e) {
    const bool jwt = e.code() == u"PGRST301" || e.code() == u"PGRST302";
    return {jwt ? Kind::auth : Kind::terminal, e.message()};
  } catch (const BackendError& e) {
    return {Kind::terminal, e.message()};
  } catch (...) {
    return {Kind::terminal, describeException(std::current_exception())};
  }
}

// ---- the queue -----------------------------------------------------------------------------

const QueueEntry* SyncQueue::find(const QString& projectId) const {
  for (const auto& entry : entries_) {
    if (entry.projectId == projectId) return &entry;
  }
  return nullptr;
}

QueueEntry* SyncQueue::find(const QString& projectId) {
  return const_cast<QueueEntry*>(std::as_const(*this).find(projectId));
}

bool SyncQueue::add(const QString& projectId, const QString& name, const QString& body,
                    bool requiresReauth, std::optional<std::uint64_t> generation) {
  const std::uint64_t gen = generation ? *generation : nextGeneration();
  QueueEntry entry{projectId, name, body, requiresReauth, gen};
  if (auto* existing = find(projectId)) {
    if (existing->generation > gen) return false;
    *existing = std::move(entry);
  } else {
    entries_.push_back(std::move(entry));
  }
  return true;
}

void SyncQueue::remove(const QString& projectId) {
  std::erase_if(entries_, [&](const QueueEntry& e) { return e.projectId == projectId; });
}

bool SyncQueue::holds(const QueueEntry& entry) const {
  const auto* held = find(entry.projectId);
  return held && held->generation == entry.generation;
}

bool SyncQueue::removeExact(const QueueEntry& entry) {
  if (!holds(entry)) return false;
  remove(entry.projectId);
  return true;
}

void SyncQueue::removeUpTo(const QString& projectId, std::uint64_t generation) {
  const auto* held = find(projectId);
  if (held && held->generation <= generation) remove(projectId);
}

void SyncQueue::markRequiresReauth(const QString& projectId,
                                   std::optional<std::uint64_t> generation) {
  auto* held = find(projectId);
  if (held && (!generation || held->generation == *generation)) *held = held->copyWith(true);
}

void SyncQueue::unmarkAll() {
  for (auto& entry : entries_) {
    if (entry.requiresReauth) entry = entry.copyWith(false);
  }
}

// ---- row helpers ---------------------------------------------------------------------------

ProjectMeta applyStatus(const ProjectMeta& row, SyncStatus status, std::optional<QString> error) {
  ProjectMeta copy = row;
  copy.status = status;
  copy.error = std::move(error);
  return copy;
}

std::optional<QString> idFrom(const QString& text) { return textMember(text, "projectId"); }

std::optional<QString> nameFromJson(const QString& text) { return textMember(text, "name"); }

namespace {

// Runs the write of a copy of the project's local text; false (and a log line) when it fails, in
// which case nothing may replace or remove that text.
template <typename Write>
bool keptLocalText(const QString& projectId, Write write) {
  try {
    write();
    return true;
  } catch (const StorageError& error) {
    logLine(kLogTag, QStringLiteral("No backup of ") + projectId +
                         QStringLiteral(" could be written, so its local text stays: ") +
                         QString::fromUtf8(error.what()));
    return false;
  }
}

}  // namespace

// ---- the store -----------------------------------------------------------------------------

CompositeSaveStorage::CompositeSaveStorage(std::shared_ptr<CloudSaveStorage> cloud,
                                           std::shared_ptr<LocalSaveStorage> local,
                                           CompositeStoreOptions options)
    : cloud_(std::move(cloud)),
      local_(std::move(local)),
      timers_(options.timers ? options.timers : &TimerSource::system()),
      clock_(options.clock ? options.clock : &systemClock()),
      connectivity_(options.connectivity),
      authStates_(std::move(options.authStates)) {}

CompositeSaveStorage::~CompositeSaveStorage() = default;

LocalStoreSyncAccess CompositeSaveStorage::localSync() const {
  return LocalStoreSyncAccess(*local_);
}

std::optional<UtcTime> CompositeSaveStorage::serverTime(const QString& projectId) const {
  const auto it = serverTimes_.constFind(projectId);
  if (it == serverTimes_.constEnd()) return std::nullopt;
  return *it;
}

// ---- statuses ----

void CompositeSaveStorage::setStatus(const QString& projectId, SyncStatus status,
                                     std::optional<QString> error) {
  const auto previous = statuses_.constFind(projectId);
  const bool changed = previous == statuses_.constEnd() || *previous != status;
  statuses_.insert(projectId, status);
  if (error) {
    errors_.insert(projectId, *error);
  } else {
    errors_.remove(projectId);
  }
  if (changed) publishStatuses(false);
}

SyncStatus CompositeSaveStorage::getStatus(const std::optional<QString>& projectId) const {
  return projectId ? statuses_.value(*projectId, SyncStatus::local) : SyncStatus::local;
}

void CompositeSaveStorage::forgetProject(const QString& projectId) {
  statuses_.remove(projectId);
  errors_.remove(projectId);
  serverTimes_.remove(projectId);
  timeRecordedAt_.remove(projectId);
  publishStatuses(true);
}

void CompositeSaveStorage::publishStatuses(bool always) {
  // QMap shares its data on copy and detaches on our next change: what listeners got stays.
  const bool same = statusNotifier_.value() == statuses_;
  statusNotifier_.setValue(statuses_);
  if (same && always) statusNotifier_.notifyListeners();
}

// ---- SaveStorage ----

struct CompositeSaveStorage::ListOrder {
  const QHash<QString, UtcTime>& serverTimes;

  UtcTime keyOf(const ProjectMeta& row) const {
    if (row.projectId) {
      const auto it = serverTimes.constFind(*row.projectId);
      if (it != serverTimes.constEnd()) return *it;
    }
    return row.savedAt;
  }
  bool operator()(const ProjectMeta& a, const ProjectMeta& b) const {
    const UtcTime ka = keyOf(a);
    const UtcTime kb = keyOf(b);
    if (ka != kb) return ka > kb;
    return a.name.toLower() < b.name.toLower();
  }
};

QCoro::Task<ProjectListing> CompositeSaveStorage::listWith(bool all, DeviceRows deviceRows) {
  auto self = shared_from_this();
  // The move count before the folder is read for the rows given: a reference taken from a row
  // then knows every move that came after what it shows.
  auto seen = std::make_shared<std::uint64_t>(moveCount());
  // Before the listing's own drain and pull: a text they bring in counts as one the rows' readers
  // never saw, so an overwrite through a row keeps it (at worst once more than needed).
  const std::uint64_t replacedSeen = replacedCount();
  LocalStoreSyncAccess::BetweenReads between;
  if (cloud_) {
    between = [this, seen, replacedSeen,
               deviceRows = std::move(deviceRows)](QList<ProjectMeta> rows) {
      return syncBeforeListing(std::move(rows), deviceRows, seen, replacedSeen);
    };
  }
  auto reading = localSync().listEvery(std::move(between));
  ProjectListing listing = co_await std::move(reading);
  // The local store's cut: its newest rows, which the backend's times then order.
  if (!all && listing.rows.size() > LocalSaveStorage::kListLimit) {
    listing.rows.resize(LocalSaveStorage::kListLimit);
  }
  for (auto& row : listing.rows) {
    row = withStatus(row);
    row.movesSeen = *seen;
    row.replacedSeen = replacedSeen;
  }
  if (cloud_) {
    std::stable_sort(listing.rows.begin(), listing.rows.end(), ListOrder{serverTimes_});
    for (const CloudProjectMeta& row : refused_) listing.notes.refused.append(row.name);
    listing.notes.refused.sort();
  }
  co_return listing;
}

QCoro::Task<void> CompositeSaveStorage::syncBeforeListing(QList<ProjectMeta> localRows,
                                                          DeviceRows deviceRows,
                                                          std::shared_ptr<std::uint64_t> seen,
                                                          std::uint64_t replacedSeen) {
  auto self = shared_from_this();
  if (deviceRows) {
    QList<ProjectMeta> shown = localRows.mid(0, LocalSaveStorage::kListLimit);
    for (auto& row : shown) {
      row.movesSeen = *seen;
      row.replacedSeen = replacedSeen;
    }
    deviceRows(std::move(shown));
  }
  // The pass goes on by itself when it takes longer than the list may wait.
  auto pass = withTimeout(drainCore(), kListDrainLimitMs, *timers_);
  co_await std::move(pass);
  auto pull = pullCloudUpdates(std::move(localRows));
  co_await std::move(pull);
  *seen = moveCount();
}

ProjectMeta CompositeSaveStorage::withStatus(const ProjectMeta& row) const {
  std::optional<QString> error;
  if (row.projectId) {
    const auto it = errors_.constFind(*row.projectId);
    if (it != errors_.constEnd()) error = *it;
  }
  return applyStatus(row, getStatus(row.projectId), std::move(error));
}

QCoro::Task<QList<ProjectMeta>> CompositeSaveStorage::list() {
  auto listing = listWith(false, {});
  ProjectListing found = co_await std::move(listing);
  co_return std::move(found.rows);
}

QCoro::Task<QList<ProjectMeta>> CompositeSaveStorage::listAll() {
  auto listing = listWith(true, {});
  ProjectListing found = co_await std::move(listing);
  co_return std::move(found.rows);
}

QCoro::Task<ProjectListing> CompositeSaveStorage::listWithNotes(DeviceRows deviceRows) {
  return listWith(false, std::move(deviceRows));
}

QCoro::Task<std::optional<QString>> CompositeSaveStorage::load(ProjectRef project) {
  return local_->load(std::move(project));
}

QCoro::Task<void> CompositeSaveStorage::save(ProjectRef project, QString text) {
  auto self = shared_from_this();
  // By the count the reference was read at: a move that landed while its question was open took
  // the id from under it, though it came before this call.
  refuseIfMoved(project, MovedAct::save);
  const std::uint64_t seen = project.movesSeen.value_or(moveCount());
  auto keeping = keepReplacedBySave(project, text);
  co_await std::move(keeping);
  auto writing = writeAs(std::move(project), text);
  const QString projectId = co_await std::move(writing);
  auto upload = uploadDirect(projectId, nameFromJson(text).value_or(QString()), text, true, seen);
  co_await std::move(upload);
}

QCoro::Task<QString> CompositeSaveStorage::writeAs(
    ProjectRef project, QString text, std::shared_ptr<const nlohmann::ordered_json> decoded) {
  auto writing = localSync().write(text, std::move(project), std::move(decoded));
  QString projectId;
  try {
    projectId = co_await std::move(writing);
  } catch (...) {
    // The local store refuses before writing; its refusal of a text without an id is ours.
    if (cloud_ && !idFrom(text)) throw StateError(kMissingId);
    throw;
  }
  noteChanged(projectId);
  co_return projectId;
}

QCoro::Task<QString> CompositeSaveStorage::restoreBackup(ProjectRef project, QString backupPath) {
  auto self = shared_from_this();
  refuseIfMoved(project, MovedAct::restore);
  const QString id = project.projectId.value_or(QString());
  auto reading = localSync().readBackup(id, backupPath);
  const LocalStoreSyncAccess::BackupRead backup = co_await std::move(reading);
  // A move while the backup was read took the id too.
  refuseIfMoved(project, MovedAct::restore);
  const std::uint64_t seen = moveCount();
  // What the backup replaces is kept as a pull keeps it: a restore is never the last step of a
  // loss.
  auto current = local_->load(ProjectRef::byId(id));
  const auto replaced = co_await std::move(current);
  refuseIfMoved(project, MovedAct::restore);
  if (replaced && !sameDocument(*replaced, backup.text)) {
    if (!keepReplacedInTrash(id, *replaced)) {
      throw StorageError("The project's current text could not be kept, so nothing was restored");
    }
  }
  // Written as a save is: a text activation or a pull read before it no longer decides.
  auto writing = writeAs(project, backup.text, backup.doc);
  const QString projectId = co_await std::move(writing);
  // The offered backup and older ones are spent; a newer one stays, to be offered next. A move
  // since the write took them with the text, and those under the old id then are another
  // project's.
  if (!movedAfter(projectId, seen)) {
    auto deleting = localSync().deleteBackupsUpTo(projectId, backupPath);
    co_await std::move(deleting);
  }
  auto upload = uploadDirect(projectId, nameFromJson(backup.text).value_or(project.name),
                             backup.text, true, seen);
  co_await std::move(upload);
  co_return backup.text;
}

QCoro::Task<void> CompositeSaveStorage::discardBackup(ProjectRef project, QString backupPath) {
  auto self = shared_from_this();
  refuseIfMoved(project, MovedAct::discard);
  auto deleting =
      localSync().deleteBackupsUpTo(project.projectId.value_or(QString()), std::move(backupPath));
  co_await std::move(deleting);
}

QCoro::Task<std::optional<BackupFound>> CompositeSaveStorage::findNewestBackup(QString projectId) {
  return local_->findNewestBackup(std::move(projectId));
}

QCoro::Task<bool> CompositeSaveStorage::hasBackupFor(QString projectId) {
  return local_->hasBackupFor(std::move(projectId));
}

QCoro::Task<void> CompositeSaveStorage::deleteBackupsFor(QString projectId) {
  return local_->deleteBackupsFor(std::move(projectId));
}

QCoro::Task<void> CompositeSaveStorage::remove(ProjectRef project) {
  auto self = shared_from_this();
  refuseIfMoved(project, MovedAct::remove);
  if (replacedSinceRead(project) && localSync().hasDocumentEntry(*project.projectId)) {
    // Another device's text replaced what the user saw, and a backup of this device's text may
    // have come with it: the user confirmed deleting neither, so the project's files go to the
    // trash whole, as a delete by sync does.
    const QString projectId = *project.projectId;
    auto trashing = localSync().moveToTrashById(projectId);
    co_await std::move(trashing);
    deleteSidecar(projectId);
    forgetRemoved(projectId);
    co_return;
  }
  // By the file the reference resolved to: never the id another file's text claims. A project
  // that is not there is reported, and then neither the queue nor the backend row is touched.
  auto removing = localSync().removeProject(std::move(project));
  const QString projectId = co_await std::move(removing);
  forgetRemoved(projectId);
}

QCoro::Task<bool> CompositeSaveStorage::removeFromAccount(ProjectRef project) {
  auto self = shared_from_this();
  refuseIfMoved(project, MovedAct::remove);
  const QString projectId = project.projectId.value_or(QString());
  // Only for a file that is gone: one that is back (a sync, the user restoring it) is deleted
  // the ordinary way, and one that is there but cannot be read keeps its row and backups, which
  // may hold its last good text.
  if (!cloud_ || !isRecordId(projectId) || localSync().hasDocumentEntry(projectId)) co_return false;
  // Not while the id is a re-id's not yet proven: its row may be another project's.
  if (reIdRecordOf(projectId)) co_return false;
  deleteSidecar(projectId);
  auto clearing = local_->deleteBackupsFor(projectId);
  co_await std::move(clearing);
  forgetRemoved(projectId);
  co_return true;
}

// ---- moves ----

void CompositeSaveStorage::publishMove(const QString& oldId, const QString& newId,
                                       const QString& newName) {
  noteChanged(oldId);
  noteChanged(newId);
  moves_.publish({.oldId = oldId, .newId = newId, .newName = newName});
}

QList<ProjectMove> CompositeSaveStorage::movesSince(std::uint64_t count) const {
  return moves_.since(count);
}

bool CompositeSaveStorage::movedAfter(const QString& projectId, std::uint64_t count) const {
  // A name the store gave the project leaves its text, and what acts on it, under its id.
  return moves_.anyAfter(count, [&](const ProjectMove& move) {
    return move.oldId == projectId && move.newId != projectId;
  });
}

// ---- replaced texts ----

void CompositeSaveStorage::publishReplaced(const QString& projectId) {
  replaced_.publish({.projectId = projectId});
}

QList<ProjectReplaced> CompositeSaveStorage::replacedSince(std::uint64_t count) const {
  return replaced_.since(count);
}

bool CompositeSaveStorage::replacedAfter(const QString& projectId, std::uint64_t count) const {
  return replaced_.anyAfter(
      count, [&](const ProjectReplaced& replaced) { return replaced.projectId == projectId; });
}

bool CompositeSaveStorage::replacedSinceRead(const ProjectRef& project) const {
  return project.replacedSeen && project.projectId &&
         replacedAfter(*project.projectId, *project.replacedSeen);
}

QCoro::Task<void> CompositeSaveStorage::keepReplacedBySave(ProjectRef project, QString text) {
  if (!replacedSinceRead(project)) co_return;
  const QString id = *project.projectId;
  auto reading = local_->load(ProjectRef::byId(id));
  const auto current = co_await std::move(reading);
  if (!current || sameDocument(*current, text)) co_return;
  // The latest direct upload still wins at the backend; the text it replaces stays here. Its row
  // is about to hold this save's text, so a copy in the trash is its only one: never among the
  // capped copies of a day, which a later keep of the project would drop.
  const bool kept =
      holdsOnlySynced(id, *current) ? keepReplacedInTrash(id, *current) : writeBackup(id, *current);
  if (!kept) {
    throw StorageError(
        "The text another device saved could not be kept, so nothing was saved over it");
  }
}

void CompositeSaveStorage::refuseIfMoved(const ProjectRef& project, MovedAct act) const {
  const auto move = moveOfReference(moves_.all(), project);
  if (!move) return;
  const QString shown = project.name.isEmpty() ? move->newName : project.name;
  throw ProjectMovedError(movedWhileDecidingMessage(shown, act).toStdString());
}

void CompositeSaveStorage::forgetRemoved(const QString& projectId) {
  noteChanged(projectId);
  queue_.remove(projectId);
  forgetProject(projectId);
  if (cloud_) fireAndForget(removeInOrder(cloud_, projectId));
}

QCoro::Task<void> CompositeSaveStorage::rename(ProjectRef project, QString newName) {
  auto self = shared_from_this();
  refuseIfMoved(project, MovedAct::rename);
  const std::uint64_t seen = moveCount();
  auto renaming = localSync().renameProject(std::move(project), newName);
  const LocalStoreSyncAccess::WrittenProject renamed = co_await std::move(renaming);
  noteChanged(renamed.projectId);
  auto upload = uploadDirect(renamed.projectId, newName, renamed.text, false, seen);
  co_await std::move(upload);
}

QCoro::Task<QString> CompositeSaveStorage::duplicate(ProjectRef project) {
  auto self = shared_from_this();
  refuseIfMoved(project, MovedAct::duplicate);
  const std::uint64_t seen = moveCount();
  // Asked again once the copy's turn came: a move meanwhile took the id elsewhere.
  auto copying = localSync().duplicateProject(
      project, [this, project] { refuseIfMoved(project, MovedAct::duplicate); });
  const LocalStoreSyncAccess::WrittenProject copy = co_await std::move(copying);
  auto upload = uploadDirect(copy.projectId, copy.name, copy.text, false, seen);
  co_await std::move(upload);
  co_return copy.name;
}

// ---- direct uploads ----

QCoro::Task<void> CompositeSaveStorage::uploadDirect(QString projectId, QString name, QString text,
                                                     bool showSyncingWhenSlow,
                                                     std::uint64_t movesSeen) {
  auto self = shared_from_this();
  auto cloud = cloud_;
  if (!cloud || movedAfter(projectId, movesSeen)) co_return;
  if (reIdRecordOf(projectId)) {
    // The row under the id a re-id here derived may be another project's: no direct upload
    // writes over it. The drain's conditional insert, and the proof behind it, decide.
    queue_.add(projectId, name, text);
    setStatus(projectId, SyncStatus::syncing);
    co_return;
  }
  // Every body queued before this one is older than it; one queued later is newer.
  const std::uint64_t generation = queue_.nextGeneration();
  TimerHandle slow;
  if (showSyncingWhenSlow) {
    std::weak_ptr<CompositeSaveStorage> weak = self;
    slow = timers_->singleShot(kSyncingDelayMs, [weak, projectId] {
      if (auto store = weak.lock()) store->setStatus(projectId, SyncStatus::syncing);
    });
  }

  std::optional<UtcTime> written;
  std::exception_ptr failure;
  ++uploading_[projectId];
  bool skipped = false;
  try {
    // Not sent once the text moved on while earlier writes of the id were answered.
    auto upload = upsertInOrder(cloud, projectId, text, [this, projectId, movesSeen] {
      return !movedAfter(projectId, movesSeen);
    });
    const OrderedUpload sent = co_await std::move(upload);
    written = sent.written;
    skipped = sent.skipped;
  } catch (...) {
    failure = std::current_exception();
  }
  if (--uploading_[projectId] == 0) uploading_.remove(projectId);
  slow.cancel();
  // Mirroring ended meanwhile, or the text moved to another id (and is queued there): nothing
  // is left to settle under this one, which may name another project now.
  if (!cloud_ || skipped || movedAfter(projectId, movesSeen)) co_return;

  if (written) {
    queue_.removeUpTo(projectId, generation);
    // A newer body still queued keeps the project syncing.
    if (!queue_.containsKey(projectId)) setStatus(projectId, SyncStatus::cloud);
    recordUploadTime(projectId, *written, text);
    co_return;
  }
  const CloudError error = classifyCloudError(failure);
  switch (error.kind) {
    case CloudError::Kind::network:
      queue_.add(projectId, name, text, false, generation);
      setStatus(projectId, SyncStatus::syncing);
      break;
    case CloudError::Kind::auth:
      queue_.add(projectId, name, text, true, generation);
      setStatus(projectId, SyncStatus::syncing);
      authRequired_.setValue(true);
      break;
    case CloudError::Kind::terminal:
      // An older body still queued is superseded by this one: a drain must not upload it and
      // show the project as synced while its newer document never reached the backend.
      queue_.removeUpTo(projectId, generation);
      setStatus(projectId, SyncStatus::error, error.text);
      break;
  }
}

QCoro::Task<CompositeSaveStorage::OrderedUpload> CompositeSaveStorage::upsertInOrder(
    std::shared_ptr<CloudSaveStorage> cloud, QString projectId, QString body,
    std::function<bool()> wanted, RowCondition condition) {
  auto self = shared_from_this();
  const WriteTurn turn = takeTurn(projectId);
  if (turn.previous) {
    auto waiting = turn.previous->wait();
    co_await std::move(waiting);
  }
  if (!wanted()) co_return OrderedUpload{.skipped = true};
  if (condition) {
    auto write = cloud->writeIfUnchanged(projectId, body, condition());
    co_return OrderedUpload{.written = co_await std::move(write)};
  }
  auto upload = cloud->upsert(projectId, body);
  co_return OrderedUpload{.written = co_await std::move(upload)};
}

CompositeSaveStorage::WriteTurn CompositeSaveStorage::takeTurn(const QString& projectId) {
  auto previous = uploadTail_.value(projectId);
  auto mine = std::make_shared<Completion<void>>();
  uploadTail_.insert(projectId, mine);
  return WriteTurn{this, projectId, std::move(previous), std::move(mine)};
}

CompositeSaveStorage::WriteTurn::~WriteTurn() {
  if (store->uploadTail_.value(projectId) == mine) store->uploadTail_.remove(projectId);
  // The next write starts once the caller has settled this one's outcome (the queue it asks
  // whether it is still wanted).
  QTimer::singleShot(0, [mine = mine] { mine->complete(); });
}

// A delete that the backend handled before an earlier upload, or after a later one, would leave
// the project's row in the wrong state. A failed delete is dropped.
QCoro::Task<void> CompositeSaveStorage::removeInOrder(std::shared_ptr<CloudSaveStorage> cloud,
                                                      QString projectId) {
  auto self = shared_from_this();
  ++deleting_[projectId];
  const WriteTurn turn = takeTurn(projectId);
  if (turn.previous) {
    auto waiting = turn.previous->wait();
    co_await std::move(waiting);
  }
  try {
    auto request = cloud->remove(projectId);
    co_await std::move(request);
  } catch (...) {
  }
  // A list sent before the backend handled the delete may still hold the row.
  removedAt_.insert(projectId, ++removals_);
  if (--deleting_[projectId] == 0) deleting_.remove(projectId);
}

void CompositeSaveStorage::recordUploadTime(const QString& projectId, UtcTime time,
                                            const QString& body) {
  // Two uploads may answer out of order; the sidecar keeps the later backend time.
  const auto known = serverTime(projectId);
  if (!known || *known <= time) writeSidecar(projectId, time, body);
}

// ---- the drain gate ----

QCoro::Task<void> CompositeSaveStorage::drainIfOnline() {
  auto self = shared_from_this();
  if (inFlight_) {
    track(QStringLiteral("drain_coalesced"));
    auto joined = inFlight_->wait();
    co_await std::move(joined);
    co_return;
  }
  if (debounce_.isActive()) {
    track(QStringLiteral("drain_debounced"));
    pending_ = true;
    co_return;
  }
  auto done = std::make_shared<Completion<void>>();
  inFlight_ = done;
  std::exception_ptr failure;
  try {
    auto pass = drainCore();
    co_await std::move(pass);
  } catch (...) {
    failure = std::current_exception();
  }
  inFlight_.reset();
  std::weak_ptr<CompositeSaveStorage> weak = self;
  debounce_ = timers_->singleShot(kDebounceMs, [weak] {
    if (auto store = weak.lock()) store->onDebounceFired();
  });
  if (failure) {
    done->completeWithError(failure);
    std::rethrow_exception(failure);
  }
  done->complete();
}

void CompositeSaveStorage::onDebounceFired() {
  if (!pending_) return;
  pending_ = false;
  fireAndForget(drainIfOnline());
}

// ---- the drain pass ----

QCoro::Task<void> CompositeSaveStorage::drainCore() {
  auto self = shared_from_this();
  if (!cloud_) co_return;
  track(QStringLiteral("drain_start"));
  for (const QueueEntry& entry : queue_.snapshot()) {
    if (entry.requiresReauth) continue;
    if (!cloud_) break;
    // Replaced or settled since the snapshot, or in another pass's hands.
    if (!queue_.holds(entry) || working_.contains(entry.projectId)) continue;
    // Under the fresh id of a re-id not yet proven: the listing's pull decides where it goes up.
    if (pendingReIdOf(entry.projectId)) continue;
    working_.insert(entry.projectId);
    bool goOn = true;
    try {
      auto steps = drainEntry(entry);
      goOn = co_await std::move(steps);
    } catch (...) {
      goOn = settleDrainFailure(entry, classifyCloudError(std::current_exception()));
    }
    working_.remove(entry.projectId);
    if (!goOn) break;
  }
}

QCoro::Task<bool> CompositeSaveStorage::drainEntry(QueueEntry entry) {
  const auto sidecar = lastSyncOf(entry.projectId);
  const auto known = serverTime(entry.projectId);
  auto asking = cloud_->getUpdatedAt(entry.projectId);
  const std::optional<UtcTime> rowTime = co_await std::move(asking);
  if (!cloud_) co_return false;
  if (!queue_.holds(entry)) co_return true;

  if (!sidecar || (rowTime && sidecar->serverUpdatedAt >= *rowTime)) {
    // Without a sidecar this device never saw a row: one that exists is another device's.
    auto upload = uploadQueued(entry, sidecar ? rowTime : std::nullopt, known);
    co_await std::move(upload);
  } else if (!rowTime) {
    auto orphan = deleteOrphan(entry);
    co_await std::move(orphan);
  } else {
    auto settle = settleConflict(entry, *rowTime);
    co_await std::move(settle);
  }
  co_return cloud_ != nullptr;
}

QCoro::Task<void> CompositeSaveStorage::uploadQueued(QueueEntry entry, std::optional<UtcTime> seen,
                                                     std::optional<UtcTime> known) {
  track(QStringLiteral("drain_upsert"), entry.projectId);
  // An upload of this device answered since the check moved the row on to the time it
  // recorded: the row is as checked while it still has that time.
  auto condition = [this, projectId = entry.projectId, seen, known] {
    const auto recorded = serverTime(projectId);
    return recorded != known && recorded > seen ? recorded : seen;
  };
  auto upload = upsertInOrder(
      cloud_, entry.projectId, entry.body, [this, entry] { return queue_.holds(entry); },
      condition);
  const OrderedUpload sent = co_await std::move(upload);
  if (!cloud_ || sent.skipped) co_return;
  if (!sent.written) {
    // Another device wrote or deleted the row after the check. A row still there wins as at a
    // conflict; without one the entry stays queued for a pass that checks afresh.
    auto asking = cloud_->getUpdatedAt(entry.projectId);
    const auto now = co_await std::move(asking);
    if (!cloud_ || !now || !queue_.holds(entry)) co_return;
    auto settle = settleConflict(entry, *now);
    co_await std::move(settle);
    co_return;
  }
  const UtcTime written = *sent.written;
  // A body that replaced this one meanwhile stays queued, and the project syncing.
  if (queue_.removeExact(entry)) setStatus(entry.projectId, SyncStatus::cloud);
  recordUploadTime(entry.projectId, written, entry.body);
  track(QStringLiteral("drain_success"), entry.projectId);
}

QCoro::Task<void> CompositeSaveStorage::deleteOrphan(QueueEntry entry) {
  track(QStringLiteral("drain_delete_orphan"), entry.projectId);
  // By id: another project may have the same display name. The document, its backups and the
  // queued body (kept as one more backup) go to the trash, so the deletion can be undone. The
  // body is written into the trash entry itself: a trash that cannot be used (a link) then
  // leaves no new file in the partition at each pass.
  auto trashing = localSync().moveToTrashById(entry.projectId, entry.body);
  co_await std::move(trashing);
  deleteSidecar(entry.projectId);
  queue_.removeExact(entry);
  forgetProject(entry.projectId);
}

QCoro::Task<void> CompositeSaveStorage::settleConflict(QueueEntry entry, UtcTime rowTime) {
  track(QStringLiteral("drain_skip_conflict"), entry.projectId);
  if (!cloud_) co_return;
  auto fetching = cloud_->load(entry.projectId);
  const auto remote = co_await std::move(fetching);
  // Saved again meanwhile: the user's newer document must not be replaced. A save whose upload is
  // still under way decides as well: it wins at the backend, or queues its body over this one.
  if (!cloud_ || !queue_.holds(entry) || uploading_.contains(entry.projectId)) co_return;
  // The local file holds this device's latest save: mostly the queued body, but a later save
  // whose upload failed for good leaves an older body queued. The latest is the edit to keep;
  // without a backup of it the local text would be lost, so it stays queued for the next pass.
  auto reading = local_->load(ProjectRef::byId(entry.projectId));
  const auto current = co_await std::move(reading);
  const QString mine = current ? *current : entry.body;
  if (remote && sameDocument(mine, *remote)) {
    // The backend holds this very document: an upload of it went through but its answer was
    // lost. There is nothing to keep aside; only the row's time is new to this device.
    writeSidecar(entry.projectId, rowTime, mine);
  } else if (const auto reId = reIdRecordOf(entry.projectId);
             reId && !reId->pendingAt(entry.projectId)) {
    auto settling = settleReIdMeeting(entry, *reId);
    co_await std::move(settling);
    co_return;
  } else {
    if (!writeBackup(entry.projectId, mine)) co_return;
    if (remote) {
      auto saving = localSync().write(*remote);
      co_await std::move(saving);
      writeSidecar(entry.projectId, rowTime, *remote);
      publishReplaced(entry.projectId);
    }
  }
  track(QStringLiteral("drain_pull"), entry.projectId);
  queue_.removeExact(entry);
  setStatus(entry.projectId, SyncStatus::cloud);
}

QCoro::Task<void> CompositeSaveStorage::settleReIdMeeting(QueueEntry entry, ReIdRecord reId) {
  // The insert under the id a re-id here derived was refused: its row may be another project's.
  const QString id = entry.projectId;
  auto settling = settleReIdRow(cloud_, id, std::move(reId), [this, entry] {
    return queue_.holds(entry) && !uploading_.contains(entry.projectId);
  });
  const ReIdOutcome outcome = co_await std::move(settling);
  if (!cloud_) co_return;
  if (outcome.settled == ReIdSettled::undecided) {
    // Decided at a later listing, which fetches both rows.
    queue_.removeExact(entry);
    co_return;
  }
  if (outcome.settled != ReIdSettled::queued) co_return;
  // Up now: the edit over the row as it was read, or the project of its own as a new row.
  for (const QueueEntry& next : queue_.snapshot()) {
    if (next.projectId != outcome.queuedId || next.requiresReauth) continue;
    const auto seen = next.projectId == id ? serverTime(id) : std::nullopt;
    auto upload = uploadQueued(next, seen, seen);
    co_await std::move(upload);
  }
}

bool CompositeSaveStorage::settleDrainFailure(const QueueEntry& entry, const CloudError& error) {
  switch (error.kind) {
    case CloudError::Kind::network:
      track(QStringLiteral("drain_error"), entry.projectId, QStringLiteral("network"));
      return false;
    case CloudError::Kind::auth:
      track(QStringLiteral("drain_error"), entry.projectId, QStringLiteral("auth"));
      if (queue_.holds(entry)) {
        queue_.markRequiresReauth(entry.projectId, entry.generation);
        setStatus(entry.projectId, SyncStatus::syncing);
      }
      authRequired_.setValue(true);
      return false;
    case CloudError::Kind::terminal:
      track(QStringLiteral("drain_error"), entry.projectId, error.text);
      if (queue_.removeExact(entry)) setStatus(entry.projectId, SyncStatus::error, error.text);
      return true;
  }
  return true;
}

// ---- triggers ----

void CompositeSaveStorage::startBackgroundSync() {
  std::weak_ptr<CompositeSaveStorage> weak = weak_from_this();
  if (connectivity_) {
    connectivitySub_ = connectivity_->onChanged([weak](const QStringList& kinds) {
      auto store = weak.lock();
      if (!store) return;
      const bool online = std::any_of(kinds.begin(), kinds.end(),
                                      [](const QString& kind) { return kind != u"none"; });
      if (!online || !store->queue_.isNotEmpty()) return;
      track(QStringLiteral("connectivity_trigger"));
      fireAndForget(store->drainIfOnline());
    });
  }
  // The flag belongs to the store, so the listener never outlives it.
  authRequiredSub_ = authRequired_.addListener([this] { onAuthRequiredChanged(); });
  if (authStates_) {
    authStateSub_ = authStates_([weak](const AuthState& state) {
      if (auto store = weak.lock()) store->onAuthState(state);
    });
  }
}

void CompositeSaveStorage::onAuthState(const AuthState& state) {
  const bool renewed =
      state.event == AuthEvent::SignedIn || state.event == AuthEvent::TokenRefreshed;
  const auto& user = local_->userId();
  if (renewed && state.session && user && state.session->user.id == *user) {
    authRequired_.setValue(false);
  }
}

void CompositeSaveStorage::onAuthRequiredChanged() {
  if (authRequired_.value() || !queue_.isNotEmpty()) return;
  queue_.unmarkAll();
  fireAndForget(drainIfOnline());
}

void CompositeSaveStorage::dispose() {
  connectivitySub_.reset();
  debounce_.cancel();
  pending_ = false;
  authRequiredSub_.reset();
  authStateSub_.reset();
}

// ---- sidecars and backups ----
// The files are the local store's to write and remove; the store records the times.

std::optional<QByteArray> CompositeSaveStorage::syncRecordBytes(const QString& projectId) const {
  try {
    return localSync().readSidecar(projectId);
  } catch (const StorageError&) {
    return std::nullopt;  // one that cannot be read is none
  }
}

QCoro::Task<CompositeSaveStorage::RecordsRead> CompositeSaveStorage::readRecordsOffThread() {
  RecordsRead read{{}, changes_};
  auto reading = localSync().readSidecarsOffThread();
  read.bytes = co_await std::move(reading);
  co_return read;
}

std::optional<SyncSidecar> CompositeSaveStorage::lastSyncOf(const QString& projectId,
                                                            const RecordsRead* earlier) {
  std::optional<QByteArray> bytes;
  if (!earlier) {
    bytes = syncRecordBytes(projectId);
  } else if (const auto it = earlier->bytes.constFind(projectId); it != earlier->bytes.constEnd()) {
    bytes = *it;
  }
  auto sidecar = bytes ? parseSidecar(*bytes) : std::nullopt;
  const std::uint64_t readAt = earlier ? earlier->readAt : changes_;
  if (sidecar && timeRecordedAt_.value(projectId) <= readAt) {
    serverTimes_.insert(projectId, sidecar->serverUpdatedAt);
  }
  return sidecar;
}

void CompositeSaveStorage::writeSidecar(const QString& projectId, UtcTime time,
                                        std::optional<QString> document) {
  writeSidecar(projectId, time, std::move(document), std::nullopt);
}

void CompositeSaveStorage::writeSidecar(const QString& projectId, UtcTime time,
                                        std::optional<QString> document,
                                        std::optional<SyncReIdOf> reIdOf) {
  serverTimes_.insert(projectId, time);
  noteChanged(projectId);
  timeRecordedAt_.insert(projectId, changes_);
  SyncSidecar sidecar{projectId, time};
  if (document) sidecar.documentSha256 = documentDigest(*document);
  if (!reIdOf) {
    // What the project was proven to continue stays: from its sidecar, or from the record of an
    // earlier build's re-id that it now replaces (the project synced under the derived id).
    if (const auto bytes = syncRecordBytes(projectId)) {
      if (const auto own = parseOwnSidecar(*bytes, projectId)) {
        reIdOf = own->reIdOf;
      } else if (const auto record = parseReIdRecord(*bytes, projectId);
                 record && !record->pendingAt(projectId)) {
        // The old row's time as this device last synced it, when it did.
        reIdOf = SyncSidecar::ReIdOf{
            record->oldId,
            record->continued ? std::optional(record->continued->serverUpdatedAt) : std::nullopt};
      }
    }
  }
  sidecar.reIdOf = std::move(reIdOf);
  try {
    localSync().writeSidecar(projectId, encodeSidecar(sidecar));
  } catch (const StorageError&) {
    // The recorded time stands.
  }
}

void CompositeSaveStorage::deleteSidecar(const QString& projectId) {
  try {
    localSync().deleteSidecar(projectId);
  } catch (const StorageError&) {
  }
}

bool CompositeSaveStorage::writeBackup(const QString& projectId, const QString& text) {
  return keptLocalText(projectId, [&] { localSync().writeBackup(projectId, text); });
}

bool CompositeSaveStorage::keepReplacedInTrash(const QString& projectId, const QString& text) {
  return keptLocalText(projectId, [&] { localSync().keepReplacedInTrash(projectId, text); });
}

bool CompositeSaveStorage::keepBeforeReplacing(const QString& projectId, const QString& text) {
  if (!holdsOnlySynced(projectId, text)) return writeBackup(projectId, text);
  return keptLocalText(projectId, [&] { localSync().keepInTrash(projectId, text); });
}

}  // namespace korvane
