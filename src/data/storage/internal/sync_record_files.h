// The local store's one reader and one writer of the sync records in a partition folder (their
// bytes are sync_sidecar's to encode and decode). One rule for all: a record is read only when it
// is a regular file, no link, under its exact name, up to kMaxSidecarBytes; it is written only
// through the replace step (file_write.h). Where case is ignored, "<ID>.sync" opens "<id>.sync":
// the exact name is what keeps one project's record from being read as another's.
//
// The kinds of record, by file and form:
//   <id>.sync  sidecar   {"projectId": id, "serverUpdatedAt", "documentSha256"?, "reIdOf"?,
//                        "reIdOfAt"?}: what this device last synced of the project (an older
//                        version writes the first two only). Written by each sync of the project;
//                        read by the drain, the pull and activation; removed with the project or
//                        when its row is gone, and an old id's by deleteRetiredSidecar.
//   <id>.sync  earlier build's re-id   {"projectId": derived id, "continues": <old id, or its
//                        sidecar>}, also written before a proven re-id moves its text to the id
//                        derived from the old one: read by the pull (settleReIdRow); replaced by
//                        the sidecar once that project synced, removed when it became a project of
//                        its own. Where case is ignored the old id's own sidecar reads as it too.
//   <id>.sync  pending re-id   {"projectId": fresh id, "reIdFrom": <old id, or its sidecar>}: the
//                        pass gave a document whose id breaks the rule a fresh id (recordReId).
//                        Read by the pass (a step stopped halfway) and the pull
//                        (settlePendingReId); removed once it is proven and moved, once it is a
//                        project of its own, or by finishStoppedMoves when its document is gone.
//   <id>.sync  earlier build's move   {"projectId": fresh id, "movedFrom": old id}: read and
//                        removed by finishStoppedMoves (project_moves.h), which moves nothing for
//                        it unless it can only be that build's move stopped halfway.
//   <id>.move  move      {"projectId": id, "movedFrom", "movedDigest", "backups": {<name>:
//                        <digest>}, "arrived"}: a move of a document to id (project_moves.h) under
//                        way, written before the text moves and again once it arrived: the text as
//                        it arrives, and the old id's backups that go with it by their texts. A
//                        name of its own, so no sidecar write replaces it. Read by every listing's
//                        pass, which moves the backups still left that hold the texts it names,
//                        once id's file holds the text or the record says it arrived; removed once
//                        none is left behind, or at once when the text never arrived.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace korvane::sync_record_files {

// The record of projectId, an id that is a safe file name (a rule-following id, or an older
// version's id outside the rule). None when there is none by the rule or it cannot be read. The
// exact name costs no listing where the folder tells case apart; where it does not, the folder
// is listed for it.
std::optional<QByteArray> read(const QString& folder, const QString& projectId);
// Where case is ignored and projectId has no record of its own: the record its record name opens
// all the same, when that is the own sidecar of an older version's id whose derived id is
// projectId (an earlier build moved that id's document to projectId and left the sidecar under
// the old spelling). None in every other case; where case counts, one look at the folder.
std::optional<QByteArray> readCaseTwin(const QString& folder, const QString& projectId);
// Whether an entry (a link included) bears projectId's record name exactly, readable or not.
bool exists(const QString& folder, const QString& projectId);
// Every record of the folder by its file's id, read by the rule from one listing, whose names
// are exact.
QHash<QString, QByteArray> readAll(const QString& folder);
// Replaces projectId's record (a rule-following id; any other writes nothing). StorageError when
// it cannot be written.
void write(const QString& folder, const QString& projectId, const QByteArray& bytes);
// Once the pass gave the document of oldId (an id outside the rule) the fresh id newId: newId's
// record says so, holding oldId's own record when there is one, which then goes from under
// oldId's name (where case is ignored that name is also the derived id's, which another project
// may hold). A record of the same re-id already there stays as it is (a pass finishing a step
// stopped halfway). StorageError when it cannot be written; oldId's record then stays.
void recordReId(const QString& folder, const QString& oldId, const QString& newId);
// The move record of projectId (an id that is a safe file name): read, written and removed by
// the same rule as the sync record.
std::optional<QByteArray> readMove(const QString& folder, const QString& projectId);
void writeMove(const QString& folder, const QString& projectId, const QByteArray& bytes);
void removeMove(const QString& folder, const QString& projectId);
// The ids of the move records among a listing's file names.
QStringList moveIdsIn(const std::vector<QString>& fileNames);
// Removes the entry bearing exactly projectId's record name: a file of any kind, unopened, or a
// link as a link, never what it points at; a folder stays. StorageError when it cannot be
// removed.
void remove(const QString& folder, const QString& projectId);

}  // namespace korvane::sync_record_files
