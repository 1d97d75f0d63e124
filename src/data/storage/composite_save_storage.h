// The project store used while the user has a backend session: every project lives in a local
// store and is mirrored to the backend's "projects" table. Local-first: each operation finishes
// on the local store before the backend is touched, and no backend failure fails an operation;
// it becomes a per-project sync status, an error text or an entry in the sync queue, which a
// later drain pass uploads.
//
// Side files in the local store's partition folder:
//   <projectId>.sync                          the backend's "updated_at" this device last
//                                             uploaded or saw (internal/sync_sidecar.h)
//   <projectId>.local-backup-<epoch ms>.json  a queued document that lost a conflict
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/completion.h"
#include "core/notifier.h"
#include "core/timer_source.h"
#include "core/utc_time.h"
#include "data/storage/cloud_save_storage.h"
#include "data/storage/counted_changes.h"
#include "data/storage/local_save_storage.h"
#include "data/storage/save_storage.h"

namespace korvane {

class Clock;
class ConnectivityMonitor;
class LocalStoreSyncAccess;
struct AuthState;
struct ReIdRecord;
struct SyncReIdOf;
struct SyncSidecar;

// How a backend failure affects an upload: network failures leave it queued, authentication
// failures leave it queued and marked for re-authentication, every other failure drops it and
// shows the project as error with the text.
struct CloudError {
  enum class Kind { network, auth, terminal };
  Kind kind = Kind::terminal;
  QString text;  // the failure's description (kept for every kind, shown for terminal)
};

CloudError classifyCloudError(const std::exception_ptr& error);

// One upload waiting for a drain. generation orders the bodies of one project: a later body
// always carries a larger number, so a pass or an upload can tell whether the queue still
// holds the very body it works on, or a newer one.
struct QueueEntry {
  QString projectId;
  QString name;  // the display name it was saved, renamed or duplicated under
  QString body;  // the whole document text
  bool requiresReauth = false;
  std::uint64_t generation = 0;

  QueueEntry copyWith(bool reauth) const {
    QueueEntry copy = *this;
    copy.requiresReauth = reauth;
    return copy;
  }
};

// At most one entry per project, in order of first insertion; replacing an entry keeps its place.
class SyncQueue {
 public:
  // A number larger than every one handed out before: take it when reading a body to upload.
  std::uint64_t nextGeneration() { return ++lastGeneration_; }

  // Inserts or replaces the project's entry, unless the queue holds a newer body of it already
  // (a larger generation); gives whether it was stored. Without a generation, a fresh one.
  bool add(const QString& projectId, const QString& name, const QString& body,
           bool requiresReauth = false, std::optional<std::uint64_t> generation = std::nullopt);
  void remove(const QString& projectId);
  // Removes the entry only when it is that very entry (same project and generation).
  bool removeExact(const QueueEntry& entry);
  // Removes the project's entry when its body is no newer than generation.
  void removeUpTo(const QString& projectId, std::uint64_t generation);
  bool holds(const QueueEntry& entry) const;
  // Marks the project's entry (only that generation of it, when given).
  void markRequiresReauth(const QString& projectId,
                          std::optional<std::uint64_t> generation = std::nullopt);
  void unmarkAll();

  std::vector<QueueEntry> snapshot() const { return entries_; }
  bool containsKey(const QString& projectId) const { return find(projectId) != nullptr; }
  bool isNotEmpty() const { return !entries_.empty(); }

 private:
  const QueueEntry* find(const QString& projectId) const;
  QueueEntry* find(const QString& projectId);

  std::vector<QueueEntry> entries_;
  std::uint64_t lastGeneration_ = 0;
};

// Gives a copy of the row with status and error replaced.
ProjectMeta applyStatus(const ProjectMeta& row, SyncStatus status, std::optional<QString> error);
// The document's "projectId" / "name" when the text is a JSON object holding it as text; none
// in every other case, never an error.
std::optional<QString> idFrom(const QString& text);
std::optional<QString> nameFromJson(const QString& text);

// A document's id and the text to upload: a document without "projectId" gets a new one in the
// returned text (its file keeps the old text). ArgumentError for a text that is not a JSON
// object, FormatError for a "projectId" that is not text.
struct AssignedId {
  QString id;
  QString text;
};
AssignedId assignLegacyId(const QString& text);
// Whether two document texts hold the same JSON, member order ignored.
bool sameDocument(const QString& a, const QString& b);

// A subscription to the account's auth-state stream (AuthClient::onAuthStateChange).
using AuthStateStream =
    std::function<Subscription(std::function<void(const AuthState& state)> listener)>;

struct CompositeStoreOptions {
  // Borrowed; each must outlive the store and its running passes. Null timers / clock: the
  // system's.
  TimerSource* timers = nullptr;
  const Clock* clock = nullptr;
  // Regained connectivity drains the queue; null: no such trigger.
  ConnectivityMonitor* connectivity = nullptr;
  // A sign-in or token refresh of the store's user re-arms uploads that failed for
  // authentication; empty: marked entries wait until the store is replaced.
  AuthStateStream authStates;
};

// Must be owned by a std::shared_ptr: running passes and uploads hold the store alive.
class CompositeSaveStorage final : public SaveStorage,
                                   public std::enable_shared_from_this<CompositeSaveStorage> {
 public:
  static constexpr int kSyncingDelayMs = 300;      // a slower upload shows syncing
  static constexpr int kDebounceMs = 300;          // the quiet time after each gated pass
  static constexpr int kListDrainLimitMs = 10000;  // how long list() waits for its pass
  static constexpr int kPullListLimitMs = 5000;    // how long the pull waits for the rows
  static constexpr int kActivationDrainLimitMs = 30000;

  // Local store given by the caller (shared: running passes keep it); cloud null works locally.
  CompositeSaveStorage(std::shared_ptr<CloudSaveStorage> cloud,
                       std::shared_ptr<LocalSaveStorage> local, CompositeStoreOptions options = {});
  ~CompositeSaveStorage() override;
  CompositeSaveStorage(const CompositeSaveStorage&) = delete;
  CompositeSaveStorage& operator=(const CompositeSaveStorage&) = delete;

  // ---- SaveStorage
  // With a cloud store: a drain pass (waited for 10 s at most), the pull of newer cloud rows,
  // then the local rows with their statuses, later server time (else savedAt) first.
  QCoro::Task<QList<ProjectMeta>> list() override;
  // As list(), over every local project.
  QCoro::Task<QList<ProjectMeta>> listAll() override;
  // list() with the local store's notes and the backend rows this version cannot open. With a
  // cloud store, deviceRows gets the local store's rows as they are (every status local, list()'s
  // cut) before the drain and the pull. The folder is read once for all three; the files the
  // drain or the pull wrote, moved or deleted are read again for the rows given.
  QCoro::Task<ProjectListing> listWithNotes(DeviceRows deviceRows = {}) override;
  QCoro::Task<std::optional<QString>> load(ProjectRef project) override;
  // The local store's write, then with a cloud store the upload. With a cloud store a document
  // without a text "projectId" fails with StateError "projectId must be assigned by SimController
  // before save" (nothing written); a move refuses it as SaveStorage says, here and on the
  // backend; any other refusal is the local store's.
  QCoro::Task<void> save(ProjectRef project, QString text) override;
  // The backend's delete and upload carry the project's id, whatever other projects bear its
  // name; a delete reaches the backend only once the local document was found and removed.
  QCoro::Task<void> remove(ProjectRef project) override;
  QCoro::Task<void> rename(ProjectRef project, QString newName) override;
  QCoro::Task<QString> duplicate(ProjectRef project) override;
  // Only with a cloud store, and only while no entry bears the project's document name (a link
  // or a file that cannot be read counts).
  QCoro::Task<bool> removeFromAccount(ProjectRef project) override;
  ValueNotifier<SyncStatusMap>& syncStatusNotifier() override { return statusNotifier_; }
  ValueNotifier<std::uint64_t>& moveCountNotifier() override { return moves_.countNotifier(); }
  QList<ProjectMove> movesSince(std::uint64_t count) const override;
  ValueNotifier<std::uint64_t>& replacedCountNotifier() override {
    return replaced_.countNotifier();
  }
  QList<ProjectReplaced> replacedSince(std::uint64_t count) const override;
  // The local store's backups; a restore is written, counted and uploaded as a save is.
  QCoro::Task<std::optional<BackupFound>> findNewestBackup(QString projectId) override;
  QCoro::Task<bool> hasBackupFor(QString projectId) override;
  QCoro::Task<void> deleteBackupsFor(QString projectId) override;
  QCoro::Task<QString> restoreBackup(ProjectRef project, QString backupPath) override;
  QCoro::Task<void> discardBackup(ProjectRef project, QString backupPath) override;
  LocalSaveStorage* localStore() override { return local_.get(); }

  // ---- sync
  // One drain pass through the gate: joins a pass in flight; during the 300 ms after a pass
  // defers to one further pass at their end (and completes at once).
  QCoro::Task<void> drainIfOnline();
  // Drains on regained connectivity; re-arms uploads when authentication is renewed.
  void startBackgroundSync();
  // Stops the triggers; a pass under way runs to its end.
  void dispose();

  // ---- activation
  // Attaches the cloud store and brings every local project and the backend's
  // rows together: a project the backend holds takes its document (a local save the backend
  // lacks is uploaded or kept as a conflict backup), a name clash renames the local project,
  // the rest are queued; then the pull and a drain (waited for 30 s at most). A failing backend
  // list only queues the local projects. Calls made while one runs wait for it; deactivation
  // stops it at its next wait.
  QCoro::Task<void> activateCloud(std::shared_ptr<CloudSaveStorage> cloud);
  // Ends mirroring: the triggers stop, the cloud store and server times go, every status turns
  // local and the error texts are cleared. The queue stays; nothing uploads it any more.
  void deactivateCloud();

  bool hasCloud() const { return cloud_ != nullptr; }
  // True once an upload failed for authentication, until the store's user signs in again or
  // its token is renewed.
  const ValueNotifier<bool>& authRequiredNotifier() const { return authRequired_; }
  std::vector<QueueEntry> queuedEntries() const { return queue_.snapshot(); }
  std::optional<UtcTime> serverTime(const QString& projectId) const;

 private:
  struct ListOrder;

  // What of the local store only this store uses (internal/local_store_sync_access.h).
  LocalStoreSyncAccess localSync() const;

  // ---- sync records and conflict backups, through the local store (an unsafe id touches nothing)
  // Sync records read together (LocalSaveStorage::readSidecarsOffThread), by project id, with
  // the change count when the read began.
  struct RecordsRead {
    QHash<QString, QByteArray> bytes;
    std::uint64_t readAt = 0;
  };
  // Every sync record, read off the UI thread; StorageError when the folder cannot be used.
  QCoro::Task<RecordsRead> readRecordsOffThread();
  // What this device last synced of the project, by its sync record: read now, or as earlier
  // read it (none there: none); none for a missing or unreadable one. Its time becomes the
  // project's server time unless this store recorded one after the record was read: the record
  // then predates that time, while one read since is the folder as it stands.
  std::optional<SyncSidecar> lastSyncOf(const QString& projectId,
                                        const RecordsRead* earlier = nullptr);
  // The sync record's bytes as they are, whatever it records; none for a missing or unreadable
  // one.
  std::optional<QByteArray> syncRecordBytes(const QString& projectId) const;
  // Records the time and writes the sidecar; document: the text both sides now hold, whose
  // digest lets the next start skip the body; reIdOf: the old id this project was proven to be
  // (kept from the sidecar there when not given).
  void writeSidecar(const QString& projectId, UtcTime time,
                    std::optional<QString> document = std::nullopt);
  void writeSidecar(const QString& projectId, UtcTime time, std::optional<QString> document,
                    std::optional<SyncReIdOf> reIdOf);
  void deleteSidecar(const QString& projectId);
  // False (and a log line) when the backup could not be written, in which case nothing may
  // replace or remove the local text.
  bool writeBackup(const QString& projectId, const QString& text);

  QCoro::Task<ProjectListing> listWith(bool all, DeviceRows deviceRows);
  // The local write of save() and restoreBackup(), counted as a change of the project: a text
  // read before it (activation's, a pull's) no longer decides. Gives the id written.
  // decoded: the text's decoding when the caller already made it.
  QCoro::Task<QString> writeAs(ProjectRef project, QString text,
                               std::shared_ptr<const nlohmann::ordered_json> decoded = nullptr);
  // What a listing runs between its two reads of the folder: the device's rows handed on, a drain
  // pass (waited for 10 s at most) and the pull, given every local row.
  // seen: set to the move count once they ran, before the folder is read again; replacedSeen:
  // the replaced count the device's rows carry.
  QCoro::Task<void> syncBeforeListing(QList<ProjectMeta> localRows, DeviceRows deviceRows,
                                      std::shared_ptr<std::uint64_t> seen,
                                      std::uint64_t replacedSeen);
  // Drops the project's queue entry, statuses and backend row (the local store removed its files).
  void forgetRemoved(const QString& projectId);

  // ---- moves of a project's text to another id
  // Records a move the local store just made and tells its holders.
  void publishMove(const QString& oldId, const QString& newId, const QString& newName);
  // Whether a move after count took projectId.
  bool movedAfter(const QString& projectId, std::uint64_t count) const;
  // ProjectMovedError when a move since the reference was read took its id.
  void refuseIfMoved(const ProjectRef& project, MovedAct act) const;

  // ---- another device's text in place of this device's
  // Records that the project's local text was just replaced by another device's (kept aside
  // first) and tells the holders of the project.
  void publishReplaced(const QString& projectId);
  // Whether a replacement after count took projectId's text.
  bool replacedAfter(const QString& projectId, std::uint64_t count) const;
  // A save through a reference read before another device's text replaced the one it read keeps
  // that text first (a backup, or a trash entry of its own when it is what the backend holds);
  // StorageError, nothing written, when it cannot.
  QCoro::Task<void> keepReplacedBySave(ProjectRef project, QString text);
  // Whether another device's text replaced the project's after the reference was read.
  bool replacedSinceRead(const ProjectRef& project) const;

  // ---- activation and the pull (composite_cloud_pull.cpp)
  QCoro::Task<void> activateSteps(std::shared_ptr<CloudSaveStorage> cloud, std::uint64_t epoch);
  bool activationLive(const std::shared_ptr<CloudSaveStorage>& cloud, std::uint64_t epoch) const {
    return epoch_ == epoch && cloud_ == cloud;
  }
  // Queues each project of the local rows (the backend could not be listed).
  QCoro::Task<void> queueLocalRows(std::shared_ptr<CloudSaveStorage> cloud, std::uint64_t epoch,
                                   QList<ProjectMeta> rows);
  // Queues the project's current local text (with an id added when it has none).
  void queueLocalText(const QString& name, const QString& text);
  // queueLocalText with the id already taken from the text.
  void queueAssigned(const QString& name, const AssignedId& assigned);
  // A save, rename or delete of the project this session made, or a sync record written for it,
  // after count (changes_ when its text was read): that text is no longer the one to queue.
  void noteChanged(const QString& projectId) { changedAt_.insert(projectId, ++changes_); }
  bool changedSince(const QString& projectId, std::uint64_t count) const {
    return changedAt_.value(projectId) > count;
  }
  // Whether the records, by the spellings listed, hold an older version's record under an id
  // whose derived id is projectId while projectId has none: where case is ignored, possibly the
  // earlier build's re-id record of projectId (reIdRecordOf tells).
  static bool hasCaseTwinRecord(const QString& projectId,
                                const QHash<QString, QByteArray>& records);
  // A local project whose id the backend holds; readText and records: its text and the sync
  // records as activation read them.
  QCoro::Task<void> adoptCloudRow(std::shared_ptr<CloudSaveStorage> cloud, QString name,
                                  CloudProjectMeta row, QString readText, RecordsRead records);
  // Keeps the local text before a backend text replaces it: as a backup the project offers,
  // or, when it is just what this device last synced, in the trash, kept there unoffered. False
  // (and a log line) when it could not be kept: nothing may replace it then.
  bool keepBeforeReplacing(const QString& projectId, const QString& text);
  // Keeps the text in a trash entry of its own that no cap removes; false (and a log line) when
  // it could not be kept.
  bool keepReplacedInTrash(const QString& projectId, const QString& text);
  // Whether text is the very document this device last synced under the id (its sidecar's
  // digest): then it holds no edit of this device that a newer backend text would replace.
  bool holdsOnlySynced(const QString& projectId, const QString& text);

  // ---- a row under an id a re-id derived (composite_derived_id.cpp)
  // The record of the re-id that gave the local document projectId; none when it is no such
  // document, or once it synced under that id (its own sidecar replaced the record).
  std::optional<ReIdRecord> reIdRecordOf(const QString& projectId) const;
  enum class ReIdSettled {
    undecided,  // a fetch failed: nothing done, nothing queued
    busy,       // a save of this session came first, or the file could not be moved
    synced,     // the row is this project: the local file holds the row's text
    queued,     // the local text waits for upload: under projectId, or as a project of its own
  };
  struct ReIdOutcome {
    ReIdSettled settled;
    QString queuedId;  // queued: the id it waits under
  };
  // Meets the backend's row under projectId for a document that a re-id gave that id. The row
  // is this project when its body, with the old id, is the old id's row, or is the local text:
  // the local text then goes up over it when this device last synced the old row as it is
  // (an offline edit), else the row's text wins and the local one is offered as a backup.
  // Otherwise the local document moves to a fresh id and is queued as a project of its own
  // (renamed when a backend row bears its name); the row is left alone. free: whether the
  // caller's reason to decide still holds after each wait. One at a time per id, and only while
  // the id's record is still reId: busy otherwise.
  QCoro::Task<ReIdOutcome> settleReIdRow(std::shared_ptr<CloudSaveStorage> cloud, QString projectId,
                                         ReIdRecord reId, std::function<bool()> free);
  // The move of settleReIdRow's text (its digest) to a fresh id, while the file still holds it.
  QCoro::Task<ReIdOutcome> becomeOwnProject(QString projectId, QString name,
                                            std::vector<CloudProjectMeta> rows, QString digest);
  // The record of a re-id whose document is still under the fresh id the pass gave it.
  std::optional<ReIdRecord> pendingReIdOf(const QString& projectId) const;
  // Meets the backend's rows (rows, as listed) for such a document: it moves to the derived id
  // only once proven its own there (the row under it is this very text, or the old id's row
  // with its id changed; or no row and no file here holds that id), and then settles as an
  // earlier build's re-id would. Otherwise it stays under its fresh id as a project of its own,
  // renamed when a backend row bears its name, and nothing is taken from the row or written over
  // it. The id it is under afterwards; none when undecided (a fetch failed, the file could not
  // be moved): nothing then changed, and a later listing tries again.
  QCoro::Task<std::optional<QString>> settlePendingReId(std::shared_ptr<CloudSaveStorage> cloud,
                                                        QString projectId, ReIdRecord reId,
                                                        std::vector<CloudProjectMeta> rows);
  // The proven move of settlePendingReId, of the text of digest: the derived id's record, then the
  // file with its backups, then the fresh id's record goes; every holder of the fresh id follows.
  // Whether it moved.
  QCoro::Task<bool> movePendingToDerived(QString projectId, ReIdRecord reId, QString name,
                                         QString digest);
  // Finishes the moves an earlier run left halfway, by the records read (those of ids being
  // settled now aside; localRows: the documents listed): the records read again when any went,
  // else as given (also when the folder cannot be used: the next listing tries again).
  QCoro::Task<RecordsRead> afterStoppedMoves(RecordsRead records, QList<ProjectMeta> localRows);
  // A pending re-id that stays under its fresh id as a project of its own.
  QCoro::Task<void> keepAsOwnProject(QString projectId, QString name,
                                     std::vector<CloudProjectMeta> rows);
  // The name a local project takes to go up beside the backend's rows: its own, else
  // computeDuplicateName over every local and backend name when a backend row bears it.
  QCoro::Task<std::optional<QString>> nameBesideRows(QString name,
                                                     std::vector<CloudProjectMeta> rows);
  // Whether this device re-id'd the row's old id and holds the project under the derived id,
  // with its sidecar of the old id at the row's time: the old row is then no project of its own.
  // records: the pull's sync records.
  bool continuesHere(const CloudProjectMeta& row, const QSet<QString>& localIds,
                     const QHash<QString, QByteArray>& records) const;
  // Newer backend rows into the local store; projects deleted elsewhere out of it. localRows:
  // every local row as just read.
  QCoro::Task<void> pullCloudUpdates(QList<ProjectMeta> localRows);
  // A row this version cannot open (an id outside the rule, a body naming another id): named on
  // the projects page, fetched no more while its time stays. True when it is one.
  bool refusesRow(const CloudProjectMeta& row) const;
  QCoro::Task<void> pullCloudRow(std::shared_ptr<CloudSaveStorage> cloud, CloudProjectMeta row,
                                 std::uint64_t removalsBefore);
  bool removedSince(const QString& projectId, std::uint64_t removalsBefore) const {
    return deleting_.contains(projectId) || removedAt_.value(projectId) > removalsBefore;
  }
  QCoro::Task<void> dropDeletedElsewhere(std::shared_ptr<CloudSaveStorage> cloud, QString id);
  // The backend document of id, or none on any failure or without a cloud store.
  static QCoro::Task<std::optional<QString>> tryLoad(std::shared_ptr<CloudSaveStorage> cloud,
                                                     QString id);
  // Whether this device holds a save of the project that no backend row has yet (queued,
  // uploading or refused): no download may replace it and no pull may delete it.
  bool holdsUnsyncedSave(const QString& projectId) const;

  // One drain pass over a snapshot of the queue; never fails.
  QCoro::Task<void> drainCore();
  // One entry's steps; false ends the pass.
  QCoro::Task<bool> drainEntry(QueueEntry entry);
  // Uploads the entry only while the row is as the pass saw it: at time seen, or absent when
  // none (known: the server time this device had recorded then). Another device's change
  // takes the conflict path.
  QCoro::Task<void> uploadQueued(QueueEntry entry, std::optional<UtcTime> seen,
                                 std::optional<UtcTime> known);
  QCoro::Task<void> settleConflict(QueueEntry entry, UtcTime rowTime);
  // settleConflict's case of a project a re-id here gave the id: settleReIdRow, then the upload
  // it queued.
  QCoro::Task<void> settleReIdMeeting(QueueEntry entry, ReIdRecord reId);
  QCoro::Task<void> deleteOrphan(QueueEntry entry);
  // Applies a failure of the entry's steps; false ends the pass.
  bool settleDrainFailure(const QueueEntry& entry, const CloudError& error);

  // Uploads the text now; the outcome becomes a status, a sidecar or a queue entry. movesSeen:
  // the move count when the text was written here; once a move since took the id, the text went
  // with it (queued under the new id) and nothing is sent or settled under the old one.
  QCoro::Task<void> uploadDirect(QString projectId, QString name, QString text,
                                 bool showSyncingWhenSlow, std::uint64_t movesSeen);
  // body: the text the backend now holds.
  void recordUploadTime(const QString& projectId, UtcTime time, const QString& body);
  // A project's place in the order of its backend writes (uploads and deletes): each is sent
  // once the earlier ones have been answered (previous completes), and its turn ends with the
  // turn object, letting the next go.
  struct WriteTurn {
    CompositeSaveStorage* store;
    QString projectId;
    std::shared_ptr<Completion<void>> previous;  // none: no earlier write is under way
    std::shared_ptr<Completion<void>> mine;
    ~WriteTurn();
  };
  WriteTurn takeTurn(const QString& projectId);
  // Deletes the project's row in its turn.
  QCoro::Task<void> removeInOrder(std::shared_ptr<CloudSaveStorage> cloud, QString projectId);
  // What an upload sent in order came to: skipped (no longer wanted when its turn came),
  // written at a time, or neither (its condition on the row was refused).
  struct OrderedUpload {
    bool skipped = false;
    std::optional<UtcTime> written;
  };
  // The row's time a conditional upload expects, taken when its turn comes (none: no row).
  using RowCondition = std::function<std::optional<UtcTime>()>;
  // Sends the upload once every earlier upload of the project has been answered, so the backend
  // receives a project's bodies in the order they were taken, unless wanted() says no more by
  // then. With a condition, the row is written only while it is as the condition says.
  QCoro::Task<OrderedUpload> upsertInOrder(std::shared_ptr<CloudSaveStorage> cloud,
                                           QString projectId, QString body,
                                           std::function<bool()> wanted,
                                           RowCondition condition = {});
  void onDebounceFired();
  void onAuthRequiredChanged();
  void onAuthState(const AuthState& state);

  void setStatus(const QString& projectId, SyncStatus status,
                 std::optional<QString> error = std::nullopt);
  SyncStatus getStatus(const std::optional<QString>& projectId) const;
  // The row with the project's status and error.
  ProjectMeta withStatus(const ProjectMeta& row) const;
  // Drops every trace of the project from the statuses and publishes them.
  void forgetProject(const QString& projectId);
  void publishStatuses(bool always);

  std::shared_ptr<CloudSaveStorage> cloud_;
  std::shared_ptr<LocalSaveStorage> local_;
  TimerSource* timers_;
  const Clock* clock_;
  ConnectivityMonitor* connectivity_;
  AuthStateStream authStates_;

  SyncQueue queue_;
  QMap<QString, SyncStatus> statuses_;
  QHash<QString, QString> errors_;
  QHash<QString, UtcTime> serverTimes_;
  // The change count at which this store last recorded each project's server time.
  QHash<QString, std::uint64_t> timeRecordedAt_;
  ValueNotifier<SyncStatusMap> statusNotifier_;
  ValueNotifier<bool> authRequired_{false};
  CountedChanges<ProjectMove> moves_;
  CountedChanges<ProjectReplaced> replaced_;

  // The gated pass in flight, which later callers join.
  std::shared_ptr<Completion<void>> inFlight_;
  TimerHandle debounce_;
  bool pending_ = false;
  // Projects whose entry a pass is working on; other passes leave them alone.
  QSet<QString> working_;
  // Re-ids being settled, pending or an earlier build's, by id; a second listing meanwhile leaves
  // them alone.
  QSet<QString> settlingReIds_;
  // Direct uploads under way, per project.
  QHash<QString, int> uploading_;
  // This device's deletes of backend rows: those under way, per project, and the count of those
  // answered with the count at each project's last one. A download must not bring back a project
  // whose delete was under way or answered while it ran: the row it got may predate the delete.
  QHash<QString, int> deleting_;
  std::uint64_t removals_ = 0;
  // Counts this session's changes of projects, with the count at each project's last one.
  std::uint64_t changes_ = 0;
  QHash<QString, std::uint64_t> changedAt_;
  QHash<QString, std::uint64_t> removedAt_;
  // Backend rows this version cannot open, by id: their time when seen and their name.
  QHash<QString, CloudProjectMeta> refused_;
  // The last backend write sent or waiting to be sent, per project.
  QHash<QString, std::shared_ptr<Completion<void>>> uploadTail_;
  // Counts attachments and detachments of the cloud store: an activation stops once it changed.
  std::uint64_t epoch_ = 0;
  // The activation under way, which later calls wait for.
  std::shared_ptr<Completion<void>> activation_;

  Subscription connectivitySub_;
  Subscription authRequiredSub_;
  Subscription authStateSub_;
};

}  // namespace korvane
