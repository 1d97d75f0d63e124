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
// derived from its own: only the sync, once proven, moves it there (project_moves.h). One lock
// covers every pass and move of the process (document_steps.h), so a listing off the UI thread and
// a by-name action on it never move the same file. A listing also finishes the moves whose records
// it finds (project_moves::finishRecordedMovesLocked).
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
// A pass over the folder, off the UI thread, that also finishes recorded moves; whether any
// document file changed.
QCoro::Task<bool> bringIntoForm(QString folder);

}  // namespace folder_pass
}  // namespace korvane
