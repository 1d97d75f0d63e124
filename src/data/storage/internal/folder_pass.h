// The folder pass: brings the documents of one partition folder into the one form every by-id
// operation relies on, "<id>.korvan" holding a rule-following id that no other file holds, and
// lists them. Every listing runs it over files that appeared meanwhile (a copy, a pull of an
// older version, a file written by hand), and a by-name action runs it for the one file it acts
// on, so whatever acts next acts on the file that was found.
//
// Invariant: after a pass every document file of the folder is either a row, in its own
// "<id>.korvan" holding that id, or named in the listing's notes. Nothing is deleted; a link is
// never acted on; a re-id is a move then a rewrite, and one stopped between the two is finished
// by the next pass. A document whose id breaks the rule gets a fresh random id, never the id
// derived from its own: only the sync, once proven, moves it there (moveToId). One lock covers
// every pass of the process, so a listing off the UI thread and a by-name action on it never move
// the same file.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/safe_path.h"
#include "data/storage/save_storage.h"

namespace korvane {

namespace folder_pass {

// What one listing read: each document file with what it looked like then (folder_pass.cpp).
struct FolderScan;

// A listing with the scan it was made from, so that a later listing in the same operation reads
// again only the files written, moved or deleted since. Kept by that operation alone.
struct ScannedListing {
  ProjectListing listing;
  std::shared_ptr<const FolderScan> scan;
};

// Every row of the folder, with the notes, after a pass over the documents out of form. With
// before, a file that looks as it did then (its identity, size and times) is not read again.
ScannedListing listFolder(const QString& folder, const FolderScan* before = nullptr);
// listFolder on the thread pool: a scan of hundreds of documents, or bringing hundreds of copies
// into form, takes far longer than a frame.
QCoro::Task<ScannedListing> listFolderOffThread(QString folder,
                                                std::shared_ptr<const FolderScan> before = {});
// The names the documents of the folder bear as they are, without the pass's moves (a link out
// of form bears none), read on the thread pool.
QCoro::Task<QStringList> documentNamesOffThread(QString folder);
// The id of the one document bearing the name (a link out of form bears none), first brought
// into its own "<id>.korvan" when it is not yet. None when no document bears it; ArgumentError
// (severalNamedMessage) when several do; StorageError when the file cannot be brought into form.
std::optional<QString> resolveName(const QString& folder, const QString& name);
// Moves the document of id, in its own "<id>.korvan", to a fresh random id by the pass's re-id
// step (move, then rewrite), with the name when given: it becomes a project of its own. Its
// backups go with it. Only while the file still holds the text whose digest (documentDigest) is
// given. The new id; none when there is no such file, it holds another text or it could not be
// moved (it then stays as it was). Reads one file, but waits for any pass: run it off the UI
// thread. A record under the new id says where the text came from until the backups followed.
std::optional<QString> moveToOwnId(const QString& folder, const QString& id,
                                   const std::optional<QString>& name, const QString& digest);
// Moves the document of fromId, in its own "<fromId>.korvan", to toId when no entry bears toId's
// document name and the file still holds the text of the digest: moved, then rewritten to hold
// toId (name, content and file time kept), then fromId's backups follow. Whether it moved; when
// not, the file stays as it was. Off the UI thread, as moveToOwnId.
bool moveToId(const QString& folder, const QString& fromId, const QString& toId,
              const QString& digest);
// Finishes what moves of documents to another id left when they stopped halfway, by the records
// under the ids given (read again here): a move to an own id (its record names the id it left)
// takes that id's backups along once its text is there, or gives back what went ahead when it
// never moved; the record of a re-id not yet proven whose document is gone goes, its backups
// first following the text to the derived id when the move there had ended. Gives the ids whose
// record went. Off the UI thread: it lists the folder.
QStringList finishStoppedMoves(const QString& folder, const QStringList& ids);
// A pass over the folder, off the UI thread; whether any file changed.
QCoro::Task<bool> bringIntoForm(QString folder);

}  // namespace folder_pass
}  // namespace korvane
