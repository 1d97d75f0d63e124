// The cloud-mirrored store's record of a synced project, "<projectId>.sync" in its partition
// folder: {"projectId", "serverUpdatedAt", "documentSha256"}; an older version writes the first
// two only. A re-id to the id derived from an old one leaves under the new id a record of it,
// {"projectId": <new id>, "continues": <the old id>}: no sidecar of the new id, which was never
// synced under it, but what tells the sync that the backend's row under the new id may be
// another project's, to be proven this one's before anything is taken from it or written over
// it. A record an earlier build wrote holds the old id's sidecar in "continues"; it is still read.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/utc_time.h"

namespace korvane {

// A sidecar holds an id, a time and a digest (a record of a re-id, one sidecar more): well under
// 1 KB.
inline constexpr std::int64_t kMaxSidecarBytes = 4 * 1024;

// The sidecar of a synced project.
struct SyncSidecar {
  QString projectId;
  UtcTime serverUpdatedAt;
  // documentDigest of the document both sides held at that time, which a start compares with the
  // local file to skip the body; none when not known (an older sidecar).
  std::optional<QString> documentSha256;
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

// A record of the re-id that gave a document projectId, derived from the old id.
struct ReIdRecord {
  QString oldId;
  // The old id's sidecar as an earlier build copied it into the record; none in a record of
  // this one, which leaves it in the old id's own sidecar file.
  std::optional<SyncSidecar> continued;
};
// The record under projectId; none for any other bytes (a sidecar of projectId itself among them)
// and for an old id that does not derive projectId. Where case is ignored, the old id's own
// sidecar is the file of the new one: it reads as the record too.
std::optional<ReIdRecord> parseReIdRecord(const QByteArray& bytes, const QString& projectId);
QByteArray encodeReIdRecord(const QString& projectId, const QString& oldId);

}  // namespace korvane
