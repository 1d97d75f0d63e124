// The cloud-mirrored store's record of a synced project, "<projectId>.sync" in its partition
// folder: {"projectId", "serverUpdatedAt", "documentSha256", "contentSha256"}. A re-id leaves under
// the new id a record of the sidecar it continues, {"projectId": <new id>, "continues": <the old
// id's sidecar>}: no sidecar of the new id, which was never synced under it, but what lets the
// sync take another device's upload of the same document under the new id for the one the old
// sidecar describes.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/utc_time.h"

namespace korvane {

// A sidecar holds an id, a time and two digests (a record of a re-id, one sidecar more): well
// under 1 KB.
inline constexpr std::int64_t kMaxSidecarBytes = 4 * 1024;

// The sidecar of a synced project.
struct SyncSidecar {
  QString projectId;
  UtcTime serverUpdatedAt;
  // documentDigest of the document both sides held at that time, which a start compares with the
  // local file to skip the body; none when not known (an older sidecar).
  std::optional<QString> documentSha256;
  // contentDigest of that document, which a copy of it from another device is compared with,
  // whatever its layout; none when not known (an older sidecar).
  std::optional<QString> contentSha256;
};

// The SHA-256 of the document's UTF-8 text, in hex.
QString documentDigest(const QString& text);
// The SHA-256 of the document's canonical encoding (members sorted by name, no white space), in
// hex, with "projectId" set to withId when given: the same on every device for the same JSON,
// whatever the layout or member order of its text. None for a text that is no JSON object.
std::optional<QString> contentDigest(const QString& text,
                                     const std::optional<QString>& withId = std::nullopt);

// A sidecar file's bytes: none unless they are a JSON object holding "projectId" and
// "serverUpdatedAt" as texts and the time parses; the digests are read when they are texts.
std::optional<SyncSidecar> parseSidecar(const QByteArray& bytes);
// The bytes written for a sidecar.
QByteArray encodeSidecar(const SyncSidecar& sidecar);
QByteArray encodeSidecar(const QString& projectId, UtcTime serverUpdatedAt,
                         std::optional<QString> documentSha256 = std::nullopt,
                         std::optional<QString> contentSha256 = std::nullopt);

// The sidecar that the record under projectId continues; none for any other bytes (a sidecar of
// projectId itself among them).
std::optional<SyncSidecar> parseContinuation(const QByteArray& bytes, const QString& projectId);
QByteArray encodeContinuation(const QString& projectId, const SyncSidecar& continued);

// ---- in a partition folder ----
// The sidecar this device wrote for projectId: the regular file (no link) listed in the folder
// under the id's exact spelling, holding that id. Where case is ignored, opening "<ID>.sync" would
// open another project's "<id>.sync", so the name is looked up in the folder's listing. None for
// an id that is no safe file name, and for anything unreadable.
std::optional<SyncSidecar> readOwnSidecar(const QString& folder, const QString& projectId);
// Once a re-id gave the document of oldId the id newId: when oldId has a sidecar of its own,
// newId's sidecar file records that newId continues it. Nothing when there is none, or when any
// entry already bears newId's sidecar name (where case is ignored, the old one itself). Whether it
// was recorded; StorageError when the record cannot be written. oldId's sidecar stays.
bool carrySidecarAcrossReId(const QString& folder, const QString& oldId, const QString& newId);

}  // namespace korvane
