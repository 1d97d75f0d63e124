// The project store over the documents of one partition folder on this device: the folder of one
// backend user, or "_guest". It keeps no cache; every operation works on the folder as it is.
// Also the conflict backups of the partition, its trash and the one-time maintenance of the
// folder tree. The pass that brings the documents into form and lists them is folder_pass.h.
//
// Files directly in a partition folder:
//   <projectId>.korvan                          the project document (UTF-8)
//   <projectId>.korvan.XXXXXX.tmp               a save in progress, never a document
//   <projectId>.sync                            the cloud-mirrored store's sidecar
//   <projectId>.local-backup-<epoch ms>.json    a conflict backup
// and, below it, the trash, each entry kept for kTrashKeepMs so that a wrong deletion can be
// undone by moving its files back:
//   trash/<epoch ms>-<projectId>/        the files of a project deleted by sync (its document,
//                                        backups and queued body); never capped
//   trash/<epoch ms>-<projectId>.kept/   a replaced text this device last synced (keepInTrash):
//                                        one per UTC day per project, the newest kKeptPerProject
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/completion.h"
#include "data/storage/save_storage.h"

namespace korvane {

class Clock;

// Test-only: runs on the pool thread after each read of readOnPool, given the project's id (empty
// for a reference by name), so that a test can hold a read there. Off (null) by default.
inline std::atomic<void (*)(const QString& projectId)> pooledReadHookForTests{nullptr};

struct LocalStoreOptions {
  // The folder holding every partition; empty means rootDirectory().
  QString root;
  // The source of "now" for backup ages and duplicates; null means the system clock.
  const Clock* clock = nullptr;
};

class LocalSaveStorage : public SaveStorage {
 public:
  // Backups are offered while at most this old and purged once older than the purge age.
  static constexpr std::int64_t kBackupOfferMs = 7LL * 24 * 3600 * 1000;
  static constexpr std::int64_t kBackupPurgeMs = 14LL * 24 * 3600 * 1000;
  // A project deleted by sync stays this long in the partition's trash folder.
  static constexpr std::int64_t kTrashKeepMs = 30LL * 24 * 3600 * 1000;
  // keepInTrash keeps this many copies of a project, one per UTC day.
  static constexpr int kKeptPerProject = 3;
  // list() keeps this many rows.
  static constexpr int kListLimit = 50;
  // A larger file is no project: it is skipped unread, and no save writes one.
  static constexpr std::int64_t kMaxDocumentBytes = korvane::kMaxDocumentBytes;

  // Serves userId's partition, or the guest partition "_guest" when none. Throws ArgumentError
  // for a user id that is not a safe single folder name. Starts the backup clean-up, which
  // creates the partition folder (owner-only) and purges old backups and trash entries without
  // the caller waiting; it never reports a failure and skips a partition or trash that is a
  // link.
  explicit LocalSaveStorage(std::optional<QString> userId, LocalStoreOptions options = {});
  ~LocalSaveStorage() override;
  LocalSaveStorage(const LocalSaveStorage&) = delete;
  LocalSaveStorage& operator=(const LocalSaveStorage&) = delete;

  const std::optional<QString>& userId() const { return userId_; }

  QCoro::Task<QList<ProjectMeta>> list() override;
  QCoro::Task<QList<ProjectMeta>> listAll() override;
  // list() with the too-large documents and the links out of form, which are no rows.
  QCoro::Task<ProjectListing> listWithNotes(DeviceRows deviceRows = {}) override;
  // Each operation of the interface is one step below it (private: the cloud-mirrored store
  // reaches them through internal/local_store_sync_access.h), which gives what it did. Each finds
  // the project the reference names, reads it and acts on that file and that text: by id, its
  // file when it holds that id; by name, the one document bearing the name (a link out of form
  // bears none), first brought into its own "<id>.korvan" when it is not yet (the listing's pass,
  // for that file). ArgumentError when several bear the name; StorageError when the file cannot
  // be brought into form. No project: ArgumentError "Project not found: <name, else id>", or
  // StorageError when its "<id>.korvan" is there but cannot be read as the project.
  QCoro::Task<void> save(ProjectRef project, QString text) override;
  QCoro::Task<std::optional<QString>> load(ProjectRef project) override;
  QCoro::Task<void> remove(ProjectRef project) override;
  QCoro::Task<void> rename(ProjectRef project, QString newName) override;
  QCoro::Task<QString> duplicate(ProjectRef project) override;
  ValueNotifier<SyncStatusMap>& syncStatusNotifier() override { return staticSyncNotifier(); }
  LocalSaveStorage* localStore() override { return this; }

  // The partition folder, created with its parents when missing; throws StorageError when that
  // fails, when the documents folder is unknown, or when the partition, the root or the folder
  // above it is a link: it leads outside the program's own folders, so nothing reads, writes,
  // moves or deletes through it.
  QString dir() const;

  // ---- conflict backups (as SaveStorage says; the folder is listed on the thread pool) ----
  // A backup that is a link counts for neither query: this store never makes one.
  QCoro::Task<std::optional<BackupFound>> findNewestBackup(QString projectId) override;
  QCoro::Task<bool> hasBackupFor(QString projectId) override;
  QCoro::Task<void> deleteBackupsFor(QString projectId) override;
  QCoro::Task<QString> restoreBackup(ProjectRef project, QString backupPath) override;
  QCoro::Task<void> discardBackup(ProjectRef project, QString backupPath) override;

  // ---- the trash ----
  // The partition's trash folder (not created).
  QString trashDir() const;

  // ---- the folder tree ----
  // The documents folder + "/korvan/projects"; not created. Throws StorageError when the
  // platform knows no documents folder.
  static QString rootDirectory();
  // Moves the root's loose documents and sidecars into the user's partition; whether any moved.
  // Where the partition holds a file of the same name the newer of the two (by modification
  // time) is kept; the older document becomes a conflict backup "<name>.local-backup-<now>.json"
  // in the partition, an older sidecar of the root stays in the root. clock gives "now" (null:
  // the system clock). StorageError, with nothing moved, when the folder above the root, the root
  // or the partition is a link.
  static QCoro::Task<bool> migrateToPartition(QString root, QString userId,
                                              const Clock* clock = nullptr);
  // The folder pass (folder_pass.h) off the UI thread, as each listing runs it: brings every
  // document of the folder into the form "<id>.korvan" holding a rule-following id no other file
  // holds. The file already so named keeps its id, else the newest document holding it; an id
  // outside the rule becomes the id derived from it (derivedProjectId), the same on every device,
  // while nobody holds that one; every other document (no id, or a copy) gets a fresh id and its
  // own file, its content otherwise unchanged. Nothing is deleted. Whether any file changed.
  static QCoro::Task<bool> migrateToUuidNaming(QString folder);
  // Narrows the program's folders that an older version left open to other users to 0700: the
  // folder above the root ("korvan"), the root, every partition and its trash. A link among them
  // is never followed, and nothing else is touched. How many were narrowed. rootOverride
  // replaces rootDirectory().
  static int narrowFolderModes(std::optional<QString> rootOverride = std::nullopt);
  // Deletes the user's partition folder with everything in it, never following a link (a
  // partition folder that is a link loses the link only); an unsafe user id deletes nothing.
  // rootOverride replaces rootDirectory().
  static QCoro::Task<void> deletePartitionFor(QString userId,
                                              std::optional<QString> rootOverride = std::nullopt);

  // The process-wide status map every local store returns; it stays empty.
  static ValueNotifier<SyncStatusMap>& staticSyncNotifier();
  static void resetStaticSyncNotifierForTests();

 protected:
  // Puts the finished temporary file in place of the target, replacing it. Virtual so that tests
  // can stop a save between writing and renaming.
  virtual void replaceFile(const QString& from, const QString& to);

 private:
  // ---- what only the cloud-mirrored store uses, through internal/local_store_sync_access.h
  friend class LocalStoreSyncAccess;

  // A project as an operation wrote it.
  struct WrittenProject {
    QString projectId;  // the id its file "<id>.korvan" is named by and holds
    QString name;       // its "name"
    QString text;       // the text written
  };

  // Work run between the two reads of listEvery, on every row of the first.
  using BetweenReads = std::function<QCoro::Task<void>(QList<ProjectMeta> rows)>;
  // Every row, with the notes: the folder read once, with the pass, off the UI thread. With
  // between, that runs on those rows, and what is given is the folder as it is after it, for
  // which only the files written, moved or deleted meanwhile are read again. Nothing of the
  // reads outlives the call.
  QCoro::Task<ProjectListing> listEvery(BetweenReads between = {});
  // save()'s one write, giving the id it wrote the document under, read from the one decoding of
  // the text. Before anything is written: ArgumentError "save() received invalid JSON" for a text
  // that is no JSON object, StateError "save() requires projectId in JSON body — ..." for one
  // without a "projectId" or with one that names no file of the folder, FormatError for one that
  // is not text; with `as`, ArgumentError when the text does not carry that reference's id.
  // decoded: the text's decoding when the caller already made it (read once, parsed once).
  QCoro::Task<QString> write(QString text, std::optional<ProjectRef> as = std::nullopt,
                             std::shared_ptr<const nlohmann::ordered_json> decoded = nullptr);
  // A backup as restoreBackup reads it: its text, with the project's id, and that text decoded.
  struct BackupRead {
    QString text;
    std::shared_ptr<const nlohmann::ordered_json> doc;
  };
  // The project's backup at backupPath, read and decoded once on the thread pool, under the
  // nesting limit of every other read; ArgumentError when the path is no backup of the project
  // directly in the partition folder (or is a link), StorageError when it cannot be read as a
  // document (one nested too deep among them).
  QCoro::Task<BackupRead> readBackup(QString projectId, QString backupPath);
  // Deletes the project's backup at backupPath and its older ones (by the time in their names),
  // never a newer one; ArgumentError as readBackup's for a path that is no backup of it.
  QCoro::Task<void> deleteBackupsUpTo(QString projectId, QString backupPath);
  // load(), read and decoded on the thread pool: for many projects in a row. What is read may be
  // replaced by the time it is given; a step that writes after it reads again.
  QCoro::Task<std::optional<QString>> loadOffThread(ProjectRef project);
  // loadOffThread's read, for work already on the pool: touches nothing of a store.
  static std::optional<QString> readOnPool(const QString& folder, const ProjectRef& project);
  // remove()'s one step: the document with its sidecar and backups; gives the id removed.
  QCoro::Task<QString> removeProject(ProjectRef project);
  // rename()'s one step.
  QCoro::Task<WrittenProject> renameProject(ProjectRef project, QString newName);
  // duplicate()'s one step, giving the copy. stillWanted, when given, runs once the step's waits
  // are over, just before the project is read: it throws to refuse the copy.
  QCoro::Task<WrittenProject> duplicateProject(ProjectRef project,
                                               std::function<void()> stillWanted = {});

  // Writes that choose a free name (a duplicate, a rename away from a name a backend row bears)
  // take turns: each reads the names taken once the one before it has written its file, so two
  // started together never choose the same name. The turn is held while the object lives.
  class NamingTurn {
   public:
    explicit NamingTurn(std::shared_ptr<Completion<void>> mine) : mine_(std::move(mine)) {}
    NamingTurn(NamingTurn&&) noexcept = default;
    NamingTurn& operator=(NamingTurn&&) = delete;
    ~NamingTurn();

   private:
    std::shared_ptr<Completion<void>> mine_;
  };
  // The next turn, given once every turn taken before it has ended.
  QCoro::Task<NamingTurn> takeNamingTurn();

  // Moves the project's document to a fresh random id, renamed when newName is given: it becomes
  // a project of its own, its backups with it (project_moves::moveToOwnId, on the thread pool).
  // Only while the file holds the text of digest (documentDigest). The new id; none when there is
  // no such file, it holds another text or it could not be moved.
  QCoro::Task<std::optional<QString>> moveToOwnId(QString projectId, std::optional<QString> newName,
                                                  QString digest);

  // Moves the project's document from fromId to toId, its backups with it, when no entry bears
  // toId's document name and the file holds the text of digest (project_moves::moveToId, on the
  // thread pool); whether it moved.
  QCoro::Task<bool> moveToId(QString fromId, QString toId, QString digest);
  // Finishes what the sync records under ids owe: an earlier build's move stopped halfway, a
  // re-id whose document is gone (project_moves::finishStoppedMoves, on the thread pool); the ids
  // whose record went.
  QCoro::Task<QStringList> finishStoppedMoves(QStringList ids);

  // Whether any entry bears the project's document name "<id>.korvan": a link, a dangling one
  // or a file that cannot be read counts too (where case is ignored, any spelling of it).
  bool hasDocumentEntry(const QString& projectId) const;

  // ---- the cloud-mirrored store's side files (an id that breaks the rule touches nothing) ----
  // The sync record's bytes, read by the rule of sync_record_files.h; none when there is none by
  // it. projectId may be an older version's id outside the rule (its record is read, never
  // written).
  std::optional<QByteArray> readSidecar(const QString& projectId) const;
  // The record projectId's record name opens where case is ignored, when it is an older
  // version's sidecar left by an earlier build's re-id to projectId (sync_record_files::
  // readCaseTwin); none when there is none by that rule.
  std::optional<QByteArray> readCaseTwinRecord(const QString& projectId) const;
  // Every sidecar of the partition as it is now, by project id, for a step that goes through
  // many projects: read on the thread pool, from one listing of the folder, by the same rule (an
  // older version's record under an id outside the rule among them).
  QCoro::Task<QHash<QString, QByteArray>> readSidecarsOffThread();
  // Written through a temporary file renamed into place; StorageError when it cannot be.
  void writeSidecar(const QString& projectId, const QByteArray& bytes);
  // Removes the record under the id's exact name (sync_record_files::remove); where case is
  // ignored never another spelling's, which may be another project's.
  void deleteSidecar(const QString& projectId);
  // deleteSidecar for any id an older version wrote too (one outside the rule among them).
  void deleteOwnRecord(const QString& projectId);
  // The sidecar an older version left under an id that breaks the rule, once a re-id replaced
  // that id everywhere; only the entry bearing exactly its name goes (sync_record_files::remove).
  // records: those one listing read (readSidecarsOffThread), whose spellings it goes by: nothing
  // lists the folder here. StorageError when it cannot be removed.
  void deleteRetiredSidecar(const QString& oldId, const QHash<QString, QByteArray>& records);
  // A new conflict backup of the project, stamped now; StorageError when it cannot be written.
  void writeBackup(const QString& projectId, const QString& text);

  // Moves the document of the project and its backups, under their own names, into a new
  // folder of the trash, where nothing lists them; the store's clean-up deletes that folder
  // after kTrashKeepMs. keptText, when given, is written there as one more backup of the
  // project (never beside the document). Throws StorageError when a file cannot be moved (it
  // then stays), and moves and writes nothing when the partition or trash folder is a link.
  QCoro::Task<void> moveToTrashById(QString projectId,
                                    std::optional<QString> keptText = std::nullopt);
  // Keeps a text as one more backup of the project in a new folder of the trash, where nothing
  // offers it and the clean-up deletes it after kTrashKeepMs. It replaces the project's earlier
  // copy of the same UTC day, and the project keeps only its kKeptPerProject newest copies;
  // moveToTrashById's entries are never touched. StorageError when it cannot be written, or
  // when the trash is a link.
  void keepInTrash(const QString& projectId, const QString& text);
  // Keeps a text a restore replaces in a new folder of the trash of its own, never capped (the
  // clean-up deletes it after kTrashKeepMs). StorageError when it cannot be written, or when the
  // trash is a link.
  void keepReplacedInTrash(const QString& projectId, const QString& text);

  // ---- the store's own
  // A project's one file as an operation found and read it: what acts next acts on this text.
  struct FoundProject {
    QString projectId;           // the id its file "<id>.korvan" is named by and holds
    nlohmann::ordered_json doc;  // the decoded document
    QByteArray bytes;            // the text as read
  };
  // The project's one file "<id>.korvan" when it holds that id.
  std::optional<FoundProject> openById(const QString& projectId) const;
  // openById in the folder, for a rule-following id; touches nothing of the store.
  static std::optional<FoundProject> openIn(const QString& folder, const QString& projectId);
  // The project the reference names, read (see the operations above); none when there is none.
  std::optional<FoundProject> open(const ProjectRef& project);
  // open(), failing as the operations do when there is no such project.
  FoundProject openOrThrow(const ProjectRef& project);
  [[noreturn]] void throwNotFound(const ProjectRef& project) const;
  // The folder of all partitions (root_ or rootDirectory()), and the partition folder's path;
  // neither created.
  QString rootPath() const;
  QString partitionPath() const;
  // The first of the folder above the root, the root and the partition folder that is a link.
  std::optional<QString> linkedOwnFolder() const;
  // Writes the document (its text and its decoded form) under its "projectId"; gives that id.
  QString writeDocument(const QByteArray& bytes, const nlohmann::ordered_json& doc);
  // A new folder of the trash, created; StorageError when the trash or the folder is a link or
  // cannot be made.
  QString newTrashEntry(const QString& entryName) const;
  void startBackupCleanup() const;

  std::optional<QString> userId_;
  // Ends with the last naming turn taken; none before the first.
  std::shared_ptr<Completion<void>> namingTail_;
  // Every name a rename, a duplicate or a move to an own id gave a project, in order: a holder
  // of a turn that read the names taken before it waited adds those given since.
  QStringList namesGiven_;
  // The folder of all partitions, looked up once; empty while the documents folder is unknown.
  QString root_;
  const Clock* clock_;
};

}  // namespace korvane
