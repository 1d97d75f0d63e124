// The local store's one reader and one writer of the sync records in a partition folder,
// "<projectId>.sync" (their bytes are sync_sidecar's to encode and decode). One rule for both: a
// record is read only when it is a regular file, no link, under its exact name, up to
// kMaxSidecarBytes; it is written only through the replace step (file_write.h). Where case is
// ignored, "<ID>.sync" opens "<id>.sync": the exact name is what keeps one project's record from
// being read as another's.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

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
// Removes the entry bearing exactly projectId's record name: a file of any kind, unopened, or a
// link as a link, never what it points at; a folder stays. StorageError when it cannot be
// removed.
void remove(const QString& folder, const QString& projectId);

}  // namespace korvane::sync_record_files
