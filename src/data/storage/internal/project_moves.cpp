#include "data/storage/internal/project_moves.h"

#include <QFileInfo>

#include "core/log.h"
#include "core/own_folder.h"
#include "core/regular_file.h"
#include "core/safe_path.h"
#include "core/uuid.h"
#include "data/storage/internal/document_steps.h"
#include "data/storage/internal/project_files.h"
#include "data/storage/internal/sync_record_files.h"
#include "data/storage/internal/sync_sidecar.h"
#include "engine/errors.h"

namespace korvane::project_moves {
namespace {

using document_steps::backupsOf;
using document_steps::hasDocumentEntry;
using document_steps::moveBackups;
using document_steps::readHolding;
using project_files::documentName;
using project_files::pathIn;

const QString kMovesLogTag = QStringLiteral("local_store");

// Moves the document of fromId, holding the text of digest, to toId and rewrites it there (with
// the name when given), the move record under toId written first and again once the text
// arrived: stopped anywhere after, the next listing knows whether the text arrived and which
// backups go with it. The backups the record names, by their texts; none when the file holds
// another text or toId's name is taken (nothing moved then).
// StorageError when a step fails: the record then stays, for the next listing to finish or drop.
std::optional<QMap<QString, QString>> moveUnderRecord(const QString& folder, const QString& fromId,
                                                      const QString& toId,
                                                      const std::optional<QString>& name,
                                                      const QString& digest) {
  const QString path = pathIn(folder, documentName(fromId));
  // Only the text the caller decided on moves: a file written since (a pull, a save) stays.
  const auto doc = readHolding(path, fromId, digest);
  if (!doc) return std::nullopt;
  // A document without "savedAt" is listed by its file's time: the new file keeps it.
  const QDateTime modified = QFileInfo(path).lastModified();
  const QMap<QString, QString> backups = backupsOf(folder, fromId);
  const QString arriving =
      documentDigest(QString::fromUtf8(document_steps::withId(*doc, toId, name)));
  sync_record_files::writeMove(folder, toId,
                               encodeMoveRecord(toId, fromId, arriving, backups, false));
  if (!document_steps::moveToFreeName(folder, documentName(fromId), documentName(toId))) {
    sync_record_files::removeMove(folder, toId);
    return std::nullopt;
  }
  const QString target = pathIn(folder, documentName(toId));
  const QByteArray written = document_steps::rewriteWithId(
      target, document_steps::movedText(target, *doc), toId, name, modified);
  // Arrived: from now on the backups follow whatever becomes of the text (an edit, a delete).
  // A save that replaced the file between the read and the move is what arrived.
  sync_record_files::writeMove(
      folder, toId,
      encodeMoveRecord(toId, fromId, documentDigest(QString::fromUtf8(written)), backups, true));
  return backups;
}

// The backups the record names go after the text; the record goes once none is left behind.
void backupsFollow(const QString& folder, const QString& fromId, const QString& toId,
                   const QMap<QString, QString>& backups) {
  try {
    if (moveBackups(folder, fromId, toId, backups)) sync_record_files::removeMove(folder, toId);
  } catch (const StorageError&) {
    // The record stays: the next listing moves what is left.
  }
}

// For an earlier build's record of a move to id, which names no text: the backups of the id it
// left that go to id when the move can only have been that build's, stopped after the text
// arrived (id's own file holds id, and no entry holds the old id's name, so no other project has
// come to hold it). None in every other case: it then moves nothing.
std::optional<QMap<QString, QString>> earlierBuildsBackups(const QString& folder, const QString& id,
                                                           const MoveRecord& move) {
  if (move.digest || move.backups) return std::nullopt;  // no build wrote those under ".sync"
  if (!readHolding(pathIn(folder, documentName(id)), id, std::nullopt) ||
      hasDocumentEntry(folder, move.fromId)) {
    return std::nullopt;
  }
  return backupsOf(folder, move.fromId);
}

}  // namespace

std::optional<QString> moveToOwnId(const QString& folder, const QString& id,
                                   const std::optional<QString>& name, const QString& digest) {
  if (!isRecordId(id)) return std::nullopt;
  const std::lock_guard<std::mutex> pass(document_steps::passMutex());
  const QString fresh = newUuidV4();
  std::optional<QMap<QString, QString>> backups;
  try {
    backups = moveUnderRecord(folder, id, fresh, name, digest);
  } catch (const StorageError&) {
    // Moved or not, the record says where the text is; the next listing finishes or drops it.
    return readHolding(pathIn(folder, documentName(fresh)), fresh, std::nullopt)
               ? std::optional(fresh)
               : std::nullopt;
  }
  if (!backups) return std::nullopt;
  logLine(kMovesLogTag, QStringLiteral("A document got an id of its own: ") + documentName(id) +
                            QStringLiteral(" -> ") + documentName(fresh));
  backupsFollow(folder, id, fresh, *backups);
  return fresh;
}

bool moveToId(const QString& folder, const QString& fromId, const QString& toId,
              const QString& digest) {
  if (!isRecordId(fromId) || !isRecordId(toId) || fromId == toId) return false;
  const std::lock_guard<std::mutex> pass(document_steps::passMutex());
  if (isLink(pathIn(folder, documentName(toId)))) return false;
  std::optional<QMap<QString, QString>> backups;
  try {
    // Stopped between the move and the rewrite, the file at toId's name still holds fromId: the
    // next pass takes it back to fromId's name, where its record still is.
    backups = moveUnderRecord(folder, fromId, toId, std::nullopt, digest);
  } catch (const StorageError&) {
    return false;
  }
  if (!backups) return false;
  logLine(kMovesLogTag, QStringLiteral("A document moved to the id proven its own: ") +
                            documentName(fromId) + QStringLiteral(" -> ") + documentName(toId));
  backupsFollow(folder, fromId, toId, *backups);
  return true;
}

void finishRecordedMovesLocked(const QString& folder, const QStringList& ids) {
  for (const QString& id : ids) {
    try {
      const auto bytes = sync_record_files::readMove(folder, id);
      const auto move = bytes ? parseMoveRecord(*bytes, id) : std::nullopt;
      // Only where files hold the very texts it names: the text under id, unless it said the
      // text arrived, and each backup's own. A record that names others (or none) was not left
      // by a move, and moves nothing.
      if (move && move->digest && move->backups &&
          (move->arrived || readHolding(pathIn(folder, documentName(id)), id, move->digest))) {
        if (!moveBackups(folder, move->fromId, id, move->backups)) continue;
      } else {
        logLine(kMovesLogTag,
                QStringLiteral("A move record whose text no file holds moved nothing: ") +
                    project_files::moveRecordName(id));
      }
      sync_record_files::removeMove(folder, id);
    } catch (const StorageError&) {
      // The record stays for the next listing.
    }
  }
}

QStringList finishStoppedMoves(const QString& folder, const QStringList& ids) {
  const std::lock_guard<std::mutex> pass(document_steps::passMutex());
  QStringList finished;
  for (const QString& id : ids) {
    // Read again under the lock: a move under way when the caller read it has ended since.
    const auto bytes = sync_record_files::read(folder, id);
    if (!bytes) continue;
    try {
      if (const auto move = parseMoveRecord(*bytes, id)) {
        const auto backups = earlierBuildsBackups(folder, id, *move);
        const auto digest =
            backups ? document_steps::fileDigest(pathIn(folder, documentName(id))) : std::nullopt;
        if (digest) {
          // Carried into a record of this build's, which no sidecar write replaces.
          sync_record_files::writeMove(folder, id,
                                       encodeMoveRecord(id, move->fromId, *digest, *backups, true));
        }
        sync_record_files::remove(folder, id);
        if (digest) finishRecordedMovesLocked(folder, {id});
      } else if (const auto reId = parsePendingReIdRecord(*bytes, id)) {
        if (hasDocumentEntry(folder, id)) continue;
        // The derived file still holding this id's text is a move back the pass has yet to make.
        if (readHolding(pathIn(folder, documentName(reId->derivedId())), id, std::nullopt)) {
          continue;
        }
        // The text went to the id proven its own when that one holds it with the record of this
        // re-id (written before the move); else its file went elsewhere, and the record with it.
        const QString derived = reId->derivedId();
        const auto derivedRecord = sync_record_files::read(folder, derived);
        const auto continued =
            derivedRecord ? parseReIdRecord(*derivedRecord, derived) : std::nullopt;
        if (continued && continued->oldId == reId->oldId &&
            readHolding(pathIn(folder, documentName(derived)), derived, std::nullopt) &&
            !moveBackups(folder, id, derived)) {
          continue;
        }
        sync_record_files::remove(folder, id);
      } else {
        continue;
      }
      finished.append(id);
    } catch (const StorageError&) {
      // The record stays for the next start.
    }
  }
  return finished;
}

}  // namespace korvane::project_moves
