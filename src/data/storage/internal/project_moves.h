// The sync's moves of a partition's document to another id, and their recovery: a move to a fresh
// id of its own (the project becomes one of its own) and a move to an id proven its own (a re-id
// settled). Both take the old id's backups along with the text, under a move record
// (sync_record_files.h) that lasts until every one of them moved. Every step runs under the
// folder pass's lock (document_steps.h), and off the UI thread: they read, move and list files.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvane::project_moves {

// Moves the document of id, in its own "<id>.korvan", to a fresh random id (move, then rewrite),
// with the name when given: it becomes a project of its own. Only while the file still holds the
// text whose digest (documentDigest) is given. The new id; none when there is no such file, it
// holds another text or it could not be moved (it then stays as it was).
std::optional<QString> moveToOwnId(const QString& folder, const QString& id,
                                   const std::optional<QString>& name, const QString& digest);
// Moves the document of fromId, in its own "<fromId>.korvan", to toId when no entry bears toId's
// document name and the file still holds the text of the digest: moved, then rewritten to hold
// toId (name, content and file time kept), then fromId's backups follow. Whether it moved; when
// not, the file stays as it was.
bool moveToId(const QString& folder, const QString& fromId, const QString& toId,
              const QString& digest);

// Finishes the moves whose records (<id>.move) the listing's file names show, the lock held by
// the caller (a listing's pass): once the text arrived (id's file holds the text the record names,
// or the record says so), the backups still under the old id that hold the texts it names go to
// id; a record whose text never arrived moves nothing and goes.
void finishRecordedMovesLocked(const QString& folder, const QStringList& ids);

// Finishes what the sync records under the ids given (read again here) owe: an earlier build's
// record of a move to an own id, which moves nothing unless it can only be that build's move
// stopped halfway (then it becomes a move record of this build's, finished as those are), and
// the record of a re-id not yet proven whose document is gone, its backups first following the
// text to the derived id when the move there had ended. Gives the ids whose record went.
QStringList finishStoppedMoves(const QString& folder, const QStringList& ids);

}  // namespace korvane::project_moves
