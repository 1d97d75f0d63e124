// The bytes of the sync records in a partition folder: each kind's form, and what reads and what
// removes it, is in the table at the top of sync_record_files.h.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/utc_time.h"

namespace korvane {

// A sidecar holds an id, a time and a digest (a record of a re-id, one sidecar more): well under
// 1 KB.
inline constexpr std::int64_t kMaxSidecarBytes = 4 * 1024;

// The old id whose project a synced project was proven to be (a re-id to the id derived from
// it), with the old row's time this device knew then: a later write of the old row is another
// edit. At namespace scope so that a header can name it without this one.
struct SyncReIdOf {
  QString oldId;
  std::optional<UtcTime> oldRowAt;
  friend bool operator==(const SyncReIdOf&, const SyncReIdOf&) = default;
};

// The sidecar of a synced project.
struct SyncSidecar {
  QString projectId;
  UtcTime serverUpdatedAt;
  // documentDigest of the document both sides held at that time, which a start compares with the
  // local file to skip the body; none when not known (an older sidecar).
  std::optional<QString> documentSha256;
  using ReIdOf = SyncReIdOf;
  std::optional<ReIdOf> reIdOf;
};

// The SHA-256 of the document's UTF-8 text, in hex.
QString documentDigest(const QString& text);

// A sidecar file's bytes: none unless they are a JSON object holding "projectId" and
// "serverUpdatedAt" as texts and the time parses; the digest is read when it is text (any other
// member, such as the content digest an earlier build wrote, is passed over).
std::optional<SyncSidecar> parseSidecar(const QByteArray& bytes);
// parseSidecar for the record of projectId itself: none when the bytes name another id (where
// case is ignored, another project's file may be opened under projectId's name).
std::optional<SyncSidecar> parseOwnSidecar(const QByteArray& bytes, const QString& projectId);
// The bytes written for a sidecar.
QByteArray encodeSidecar(const SyncSidecar& sidecar);
QByteArray encodeSidecar(const QString& projectId, UtcTime serverUpdatedAt,
                         std::optional<QString> documentSha256 = std::nullopt);

// A record of the re-id that gave a document projectId, from the old id.
struct ReIdRecord {
  QString oldId;
  // The old id's sidecar, moved into the record by the re-id; none when the old id had none here
  // (or an earlier build left it in the old id's own file).
  std::optional<SyncSidecar> continued;

  // The id the project takes once proven; the record's project holds it already when the re-id
  // was an earlier build's.
  QString derivedId() const;
  // Whether the document is still under the fresh id the pass gave it, not yet proven.
  bool pendingAt(const QString& projectId) const { return derivedId() != projectId; }
};
// The record under projectId; none for any other bytes (a sidecar of projectId itself among them)
// and for an old id that derives no id. Where case is ignored, the old id's own sidecar is the
// file of the id derived from it (an earlier build's re-id): it reads as that id's record too.
std::optional<ReIdRecord> parseReIdRecord(const QByteArray& bytes, const QString& projectId);
// The record under projectId of a re-id still under the pass's fresh id; none for any other bytes.
// Cheap for a sidecar: it is not decoded.
std::optional<ReIdRecord> parsePendingReIdRecord(const QByteArray& bytes, const QString& projectId);
QByteArray encodeReIdRecord(const QString& projectId, const QString& oldId,
                            const std::optional<SyncSidecar>& continued = std::nullopt);

// A record of a move of a document to projectId (a move record, sync_record_files.h): the id it
// left, the digest (documentDigest) of the text as it arrives, the backups of the id it left that
// go with it, each by the digest of its text, and whether the text has arrived. An earlier build
// wrote the id alone.
struct MoveRecord {
  QString fromId;
  std::optional<QString> digest;
  std::optional<QMap<QString, QString>> backups;
  bool arrived = false;
};
// The record of a move to projectId; none for any other bytes. Cheap for a sidecar: it is not
// decoded.
std::optional<MoveRecord> parseMoveRecord(const QByteArray& bytes, const QString& projectId);
QByteArray encodeMoveRecord(const QString& projectId, const QString& fromId, const QString& digest,
                            const QMap<QString, QString>& backups, bool arrived);

}  // namespace korvane
