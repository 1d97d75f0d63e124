// The one abstract project store that every screen and the simulation controller go through,
// the list row it answers with, and the name rules shared by the stores and the dialogs.
// Projects are addressed by their display name (exact match) or by the "projectId" of their
// document, which also names their file. Display names need not be unique (a pull or a copied
// file brings a second "Report"), so whatever acts on a listed row goes by its id.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/notifier.h"
#include "core/utc_time.h"

namespace korvane {

class LocalSaveStorage;

// A larger document file is no project (a real circuit is a few hundred KB): it is skipped
// unread, and no save writes one.
inline constexpr std::int64_t kMaxDocumentBytes = 32LL * 1024 * 1024;

// A failure of the disk under a store: the documents folder cannot be found, a folder cannot be
// made or listed, a file cannot be written, flushed or renamed.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class SyncStatus {
  local,    // kept on this device only (every project of a plain local store)
  syncing,  // an upload to the backend is pending or under way
  cloud,    // the backend holds the current document
  error,    // the backend refused the document; ProjectMeta::error holds the reason
};

// One row of a project list. Rows are values: a store that changes a row's status makes a new
// row with the other fields copied.
struct ProjectMeta {
  QString name;
  UtcTime savedAt;  // the document's "savedAt", else the file's modification time
  qint64 components = 0;
  qint64 wires = 0;
  SyncStatus status = SyncStatus::local;
  std::optional<QString> error;      // the last sync error of the project
  std::optional<QString> projectId;  // none for a document without one
  // The store's move count when the listing read this row (SaveStorage::moveCount); none from a
  // store that never moves a project. Not part of what the row shows, so not compared.
  std::optional<std::uint64_t> movesSeen;
  // The store's replaced count when the listing began (SaveStorage::replacedCount); none from a
  // store that never replaces a project's text. Not compared either.
  std::optional<std::uint64_t> replacedSeen;

  friend bool operator==(const ProjectMeta& a, const ProjectMeta& b) {
    return a.name == b.name && a.savedAt == b.savedAt && a.components == b.components &&
           a.wires == b.wires && a.status == b.status && a.error == b.error &&
           a.projectId == b.projectId;
  }
};

// The project a listed row stands for: its "projectId" when its document has one, else its
// display name (the only handle a document without an id has). A bare name converts to a ref by
// name. movesSeen: the store's move count when the row was read; an act through the reference is
// refused once a move since then took its id (ProjectMovedError), for the id then names another
// project or none. A reference made from a row takes the row's replacedSeen too, so an overwrite
// of a listed project keeps another device's text that replaced it after the listing.
struct ProjectRef {
  QString name;
  std::optional<QString> projectId;
  std::optional<std::uint64_t> movesSeen;
  // The store's count of replaced texts (SaveStorage::replacedCount) when the text a save through
  // the reference writes over was read: another device's text that replaced it since is kept
  // before the save goes on. None: the save writes over whatever is there.
  std::optional<std::uint64_t> replacedSeen;

  ProjectRef() = default;
  ProjectRef(QString name, std::optional<QString> projectId = std::nullopt)  // NOLINT: by name
      : name(std::move(name)), projectId(std::move(projectId)) {}
  ProjectRef(const char* name) : name(QString::fromUtf8(name)) {}  // NOLINT: by name
  static ProjectRef of(const ProjectMeta& row) {
    ProjectRef ref{row.name, row.projectId};
    ref.movesSeen = row.movesSeen;
    ref.replacedSeen = row.replacedSeen;
    return ref;
  }
  static ProjectRef byId(QString projectId) { return {QString(), std::move(projectId)}; }

  friend bool operator==(const ProjectRef& a, const ProjectRef& b) {
    return a.name == b.name && a.projectId == b.projectId;
  }
};

// What a listing found but cannot show as a row, each kind named in one line on the projects
// page; comes back with the rows, so nothing is left in a store for a later question.
struct ListingNotes {
  QStringList tooLarge;  // document files larger than the cap, skipped unread
  QStringList links;     // links among the documents that are not in their own "<id>.korvan"
  QStringList refused;   // the names of backend rows this version cannot open
  // document files that cannot be read or decoded, or that could not be given an id of their own
  QStringList unreadable;

  bool isEmpty() const {
    return tooLarge.isEmpty() && links.isEmpty() && refused.isEmpty() && unreadable.isEmpty();
  }
  friend bool operator==(const ListingNotes&, const ListingNotes&) = default;
};

// A listing: the rows and what could not be shown as one.
struct ProjectListing {
  QList<ProjectMeta> rows;
  ListingNotes notes;
};

// A project's text moved from one id to another by the store (a re-id finished, a document that
// became a project of its own): whatever held the old id follows it, or acts on nothing.
struct ProjectMove {
  std::uint64_t count = 0;  // the store's move count once this move was made
  QString oldId;
  QString newId;
  QString newName;  // the name the moved document bears now

  friend bool operator==(const ProjectMove&, const ProjectMove&) = default;
};

// A project's text on this device replaced by another device's (a conflict settled at
// activation, by the drain or by a pull), its own text kept aside first: a backup the project
// offers, or the trash. Whatever shows the old text no longer shows what is stored.
struct ProjectReplaced {
  std::uint64_t count = 0;  // the store's replaced count once this one was made
  QString projectId;

  friend bool operator==(const ProjectReplaced&, const ProjectReplaced&) = default;
};

// An act refused because the project its reference named moved since the reference was read:
// nothing was done, here or on the backend.
class ProjectMovedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What an act through a stale reference did not do, in the message that refuses it.
enum class MovedAct {
  remove,  // a delete or a removal from the account
  rename,
  duplicate,
  save,     // a save, an overwrite of a listed project among them
  restore,  // a conflict backup put back in place of the project
  discard,  // a conflict backup deleted
};
// "'<name>' moved while you were deciding; nothing was deleted." (and the other acts').
QString movedWhileDecidingMessage(const QString& name, MovedAct act);
// The first move among moves that took the reference's id to another id after the reference was
// read; none when the reference carries no count or no id, or no such move came. A move to the
// same id (a name the store gave the project) is none: the id still names that project.
std::optional<ProjectMove> moveOfReference(const QList<ProjectMove>& moves,
                                           const ProjectRef& project);

// The newest conflict backup of a project that is offered for restore.
struct BackupFound {
  QString text;  // the backup's text, which decodes to a JSON object
  QString path;  // the backup file
};

// projectId -> sync state; republished as a whole new map when a state changes.
using SyncStatusMap = QMap<QString, SyncStatus>;

// Errors: ArgumentError for a text that is not a JSON object, for "Project not found: <name>"
// and for a name several projects bear,
// StateError for a document without a usable "projectId", FormatError for a "projectId" that is
// not text, StorageError for the disk. Operations started together may interleave.
class SaveStorage {
 public:
  virtual ~SaveStorage() = default;

  // The stored projects, newest first (compareProjectsByActivity); the local store gives at most
  // 50 rows.
  virtual QCoro::Task<QList<ProjectMeta>> list() = 0;
  // Every project, in list()'s order and rows. Name-clash checks (Save, Save As, rename,
  // duplicate) use this, so a name an older project holds is never missed.
  virtual QCoro::Task<QList<ProjectMeta>> listAll() = 0;
  // The rows this device holds, read before a store asks anything further (a backend), for a
  // page to show while the slower rest runs.
  using DeviceRows = std::function<void(QList<ProjectMeta> rows)>;
  // list() with what it could not show (the plain answer has no notes): one call per page load.
  // A store that asks a backend first hands deviceRows the rows as this device holds them, in
  // list()'s cut; one that asks nothing further never calls it.
  virtual QCoro::Task<ProjectListing> listWithNotes(DeviceRows deviceRows = {});
  // Stores the document as the project the reference names, creating or replacing that
  // project's file "<projectId>.korvan"; the document's own "name" is what later look-ups find.
  // Refused before anything is written: with ArgumentError when the text is no JSON object or
  // does not carry the reference's id (a reference without one names no file to write);
  // with ProjectMovedError once a move since the reference was read took its id, which names
  // another project then, or none. Another device's text that replaced the project's here since
  // the reference's replacedSeen is kept first (the trash, or a backup), and nothing is written
  // when it cannot be.
  virtual QCoro::Task<void> save(ProjectRef project, QString text) = 0;

  // The four operations on one project: by its id when the reference has one, whatever other
  // projects bear its name; else by its name, refused (ArgumentError, severalNamedMessage) when
  // several projects bear that name, so folder order never picks one.
  // The stored text, unchanged; none when there is no such project.
  virtual QCoro::Task<std::optional<QString>> load(ProjectRef project) = 0;
  // Removes the project and its side files; ArgumentError "Project not found: <id or name>" when
  // there is none, and then nothing else (a backend row, a sidecar) is touched either. When another
  // device's text replaced the project's here since the reference's replacedSeen, the project's
  // files go to the trash instead (its text and backups), and nothing is removed when they cannot.
  virtual QCoro::Task<void> remove(ProjectRef project) = 0;
  // Sets the document's "name"; every other member keeps its value and place.
  virtual QCoro::Task<void> rename(ProjectRef project, QString newName) = 0;
  // Stores a copy under computeDuplicateName over listAll()'s names, with a new "projectId" and
  // "savedAt" = now; gives the new name.
  virtual QCoro::Task<QString> duplicate(ProjectRef project) = 0;

  // Removes what the account still holds of a project whose document is no longer on this
  // device (another program deleted its file): its backend row, and its sidecar and backups
  // here, by the reference's id. False, touching nothing, when it has no id, its file is there
  // (again, or unreadable) or the store keeps no account (the default).
  virtual QCoro::Task<bool> removeFromAccount(ProjectRef project);

  // Always empty for a plain local store.
  virtual ValueNotifier<SyncStatusMap>& syncStatusNotifier() = 0;

  // The store's move count: how many times it moved a project's text from one id to another.
  // It only grows; notified on the UI thread right after each move's file step. A store that
  // never moves a project (the plain local store) keeps 0 and never notifies.
  virtual ValueNotifier<std::uint64_t>& moveCountNotifier();
  std::uint64_t moveCount() { return moveCountNotifier().value(); }
  // The moves made after count, oldest first.
  virtual QList<ProjectMove> movesSince(std::uint64_t count) const;

  // How many times the store replaced a project's text here by another device's; notified on the
  // UI thread right after each. A store without a backend keeps 0 and never notifies.
  virtual ValueNotifier<std::uint64_t>& replacedCountNotifier();
  std::uint64_t replacedCount() { return replacedCountNotifier().value(); }
  // The replacements made after count, oldest first.
  virtual QList<ProjectReplaced> replacedSince(std::uint64_t count) const;

  // ---- conflict backups (a store without files keeps none); the folder is read off the UI
  // thread
  // The newest backup of the project written no more than 7 days ago, or none; none also when
  // that newest one does not decode to an object (older ones are not tried).
  virtual QCoro::Task<std::optional<BackupFound>> findNewestBackup(QString projectId);
  // Whether any backup of the project exists, whatever its age.
  virtual QCoro::Task<bool> hasBackupFor(QString projectId);
  // Deletes every backup of the project; one that cannot be deleted is left.
  virtual QCoro::Task<void> deleteBackupsFor(QString projectId);
  // Puts the project's backup at backupPath (one findNewestBackup gave) in place of its document
  // as save() writes a text, refused as save() refuses (MovedAct::restore). The text it replaces
  // is kept first (the trash, or a backup), and nothing is written when it cannot be. Then the
  // offered backup and the project's older ones go; a newer one stays, to be offered next. Gives
  // the text restored. ArgumentError for a path that is no backup of the project in this store's
  // folder; StorageError for a backup that cannot be read as a project (nests too deep, say).
  virtual QCoro::Task<QString> restoreBackup(ProjectRef project, QString backupPath);
  // Deletes the project's backup at backupPath (one findNewestBackup gave) and its older ones,
  // never a newer one; refused as restoreBackup() refuses (MovedAct::discard), deleting nothing.
  virtual QCoro::Task<void> discardBackup(ProjectRef project, QString backupPath);

  // The local store holding this store's files, or null for a store without one. A local store
  // answers itself.
  virtual LocalSaveStorage* localStore() { return nullptr; }
};

// "Panel" -> "Panel (2)"; with "Panel (5)" among existingNames -> "Panel (6)". A trailing
// white-space character + "(digits)" is dropped from name to form the base; the existing names
// that are the base or the base + one white-space character + "(digits)" take part (exact,
// case-sensitive; a number beyond 64 bits takes no part); the result is the base, " (", the
// largest number (at least 1) + 1 and ")".
QString computeDuplicateName(const QString& name, const QStringList& existingNames);

// The first of names, as stored, that equals name once both are trimmed and lower-cased; none
// when there is none.
std::optional<QString> findExistingNameCaseInsensitive(const QString& name,
                                                       const QStringList& names);

// "Several projects are named "<name>": choose another name."
QString severalNamedMessage(const QString& name);
// The rows whose name equals name once both are trimmed and lower-cased.
QList<ProjectMeta> rowsNamedCaseInsensitive(const QString& name, const QList<ProjectMeta>& rows);

// < 0 when a comes first: the later savedAt first, equal times by the lower-cased names (not
// trimmed) in UTF-16 code-unit order; 0 when both keys are equal.
int compareProjectsByActivity(const ProjectMeta& a, const ProjectMeta& b);

}  // namespace korvane

Q_DECLARE_METATYPE(korvane::ProjectRef)
