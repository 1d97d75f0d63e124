/*
 * Converts the sync records of a partition folder between their JSON bytes and typed values, and
 * computes the digests some of them carry. Nothing here touches a file: callers pass in bytes
 * already read and write the bytes returned. Which kind a record is follows from its members, so
 * the parsers test for the members of other kinds as well as their own, and bytes that don't fit
 * give none. A re-id record may hold a whole sidecar, so the sidecar's conversion works on a JSON
 * object, at the top level or nested.
 */
#include "data/storage/internal/sync_sidecar.h"

#include <QCryptographicHash>
#include <nlohmann/json.hpp>

#include "core/safe_path.h"
#include "engine/models/json_nesting.h"

namespace korvane {
namespace {

using OrderedJson = nlohmann::ordered_json;
// Encoders and parsers share these spellings, and records already on disk hold them: a changed one
// leaves those records unrecognised.
constexpr char kContinues[] = "continues";
constexpr char kReIdFrom[] = "reIdFrom";
constexpr char kReIdOf[] = "reIdOf";
constexpr char kReIdOfAt[] = "reIdOfAt";
constexpr char kMovedFrom[] = "movedFrom";
constexpr char kMovedDigest[] = "movedDigest";
constexpr char kBackups[] = "backups";
constexpr char kArrived[] = "arrived";

template <typename J>
J decodeBytes(const QByteArray& bytes) {
  return parseOutsideJson<J>(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Lower-case hex, 64 characters; digests kept as text compare equal only in this form.
QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Takes a decoded object rather than bytes, so that it also reads the sidecar nested in a re-id
// record.
std::optional<SyncSidecar> sidecarFrom(const OrderedJson& doc) {
  if (!doc.is_object()) return std::nullopt;
  const auto id = doc.find("projectId");
  const auto time = doc.find("serverUpdatedAt");
  if (id == doc.end() || !id->is_string() || time == doc.end() || !time->is_string()) {
    return std::nullopt;
  }
  const auto parsed = UtcTime::parse(QString::fromStdString(time->get<std::string>()));
  if (!parsed) return std::nullopt;
  SyncSidecar sidecar{QString::fromStdString(id->get<std::string>()), *parsed};
  // An optional member that is missing or no text counts as not known and doesn't cost the
  // sidecar.
  const auto text = [&](const char* key) -> std::optional<QString> {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
  };
  sidecar.documentSha256 = text("documentSha256");
  // The old row's time counts only beside an old id; one that doesn't parse is dropped and the old
  // id stays.
  if (const auto oldId = text(kReIdOf)) {
    const auto at = text(kReIdOfAt);
    sidecar.reIdOf = SyncSidecar::ReIdOf{*oldId, at ? UtcTime::parse(*at) : std::nullopt};
  }
  return sidecar;
}

// Members go in a fixed order and absent ones are left out, so equal sidecars give equal bytes:
// recordReId compares encodings to tell whether a record already holds the old sidecar.
OrderedJson sidecarJson(const SyncSidecar& sidecar) {
  OrderedJson doc = OrderedJson::object();
  doc["projectId"] = sidecar.projectId.toStdString();
  doc["serverUpdatedAt"] = sidecar.serverUpdatedAt.toIsoString().toStdString();
  if (sidecar.documentSha256) doc["documentSha256"] = sidecar.documentSha256->toStdString();
  if (sidecar.reIdOf) {
    doc[kReIdOf] = sidecar.reIdOf->oldId.toStdString();
    if (sidecar.reIdOf->oldRowAt) {
      doc[kReIdOfAt] = sidecar.reIdOf->oldRowAt->toIsoString().toStdString();
    }
  }
  return doc;
}

}  // namespace

QString documentDigest(const QString& text) { return sha256Hex(text.toUtf8()); }

std::optional<SyncSidecar> parseSidecar(const QByteArray& bytes) {
  return sidecarFrom(decodeBytes<OrderedJson>(bytes));
}

std::optional<SyncSidecar> parseOwnSidecar(const QByteArray& bytes, const QString& projectId) {
  auto sidecar = parseSidecar(bytes);
  if (!sidecar || sidecar->projectId != projectId) return std::nullopt;
  return sidecar;
}

QByteArray encodeSidecar(const SyncSidecar& sidecar) {
  return QByteArray::fromStdString(sidecarJson(sidecar).dump());
}

QByteArray encodeSidecar(const QString& projectId, UtcTime serverUpdatedAt,
                         std::optional<QString> documentSha256) {
  // Leaves reIdOf unset: a record written from these bytes no longer names an old id.
  return encodeSidecar(SyncSidecar{projectId, serverUpdatedAt, std::move(documentSha256)});
}

std::optional<ReIdRecord> parseReIdRecord(const QByteArray& bytes, const QString& projectId) {
  const OrderedJson doc = decodeBytes<OrderedJson>(bytes);
  if (!doc.is_object()) return std::nullopt;
  const auto id = doc.find("projectId");
  if (id == doc.end() || !id->is_string()) return std::nullopt;
  std::optional<ReIdRecord> record;
  const auto continued = doc.find(kContinues);
  // Another id inside is accepted in one case only: a full sidecar whose id derives projectId.
  if (id->get<std::string>() != projectId.toStdString()) {
    // The old id's own sidecar, which where case is ignored is the derived id's file as well.
    auto sidecar = sidecarFrom(doc);
    if (!sidecar || derivedProjectId(sidecar->projectId) != projectId) return std::nullopt;
    return ReIdRecord{sidecar->projectId, sidecar};
  }
  // Under the derived id "continues", under the pass's fresh id "reIdFrom": a record of the one
  // kind is never read as the other.
  const auto from = doc.find(kReIdFrom);
  const bool pending = from != doc.end();
  const auto old = pending ? from : continued;
  // A top-level "serverUpdatedAt" marks a sidecar, whatever else the object holds. A nested one
  // isn't seen by this test.
  if (doc.contains("serverUpdatedAt") || old == doc.end()) {
    return std::nullopt;  // a sidecar of the project's own
  }
  if (old->is_string()) {
    record = ReIdRecord{QString::fromStdString(old->get<std::string>()), std::nullopt};
  } else if (auto sidecar = sidecarFrom(*old)) {
    record = ReIdRecord{sidecar->projectId, sidecar};
  }
  // The member used must agree with the ids. If old id A derives D, "continues" is accepted only
  // under D and "reIdFrom" only under another id: "reIdFrom" under D has pending true but
  // pendingAt(D) false, and gives none.
  if (!record || !derivedProjectId(record->oldId) || record->pendingAt(projectId) != pending) {
    return std::nullopt;
  }
  return record;
}

std::optional<ReIdRecord> parsePendingReIdRecord(const QByteArray& bytes,
                                                 const QString& projectId) {
  // Finding the key's text is only a hint, as an id could contain it too; the full parse and
  // pendingAt decide.
  if (!bytes.contains(kReIdFrom)) return std::nullopt;
  auto record = parseReIdRecord(bytes, projectId);
  if (!record || !record->pendingAt(projectId)) return std::nullopt;
  return record;
}

// Empty when the old id derives none; parseReIdRecord returns no such record.
QString ReIdRecord::derivedId() const { return derivedProjectId(oldId).value_or(QString()); }

QByteArray encodeReIdRecord(const QString& projectId, const QString& oldId,
                            const std::optional<SyncSidecar>& continued) {
  OrderedJson doc = OrderedJson::object();
  doc["projectId"] = projectId.toStdString();
  const char* key = derivedProjectId(oldId) == projectId ? kContinues : kReIdFrom;
  // The nested sidecar carries the old id as its own "projectId", so the id needs no member beside
  // it.
  if (continued) {
    doc[key] = sidecarJson(*continued);
  } else {
    doc[key] = oldId.toStdString();
  }
  return QByteArray::fromStdString(doc.dump());
}

// A missing digest, backup list or arrival flag is allowed, since an earlier build wrote none, but
// one of the wrong type voids the whole record.
std::optional<MoveRecord> parseMoveRecord(const QByteArray& bytes, const QString& projectId) {
  if (!bytes.contains(kMovedFrom)) return std::nullopt;
  const OrderedJson doc = decodeBytes<OrderedJson>(bytes);
  if (!doc.is_object() || doc.contains("serverUpdatedAt")) return std::nullopt;
  const auto id = doc.find("projectId");
  const auto from = doc.find(kMovedFrom);
  if (id == doc.end() || !id->is_string() || id->get<std::string>() != projectId.toStdString() ||
      from == doc.end() || !from->is_string()) {
    return std::nullopt;
  }
  MoveRecord record;
  record.fromId = QString::fromStdString(from->get<std::string>());
  // The old id must follow the rule for record ids and differ from the target: a move onto itself
  // is no move.
  if (!isRecordId(record.fromId) || record.fromId == projectId) return std::nullopt;
  if (const auto digest = doc.find(kMovedDigest); digest != doc.end()) {
    if (!digest->is_string()) return std::nullopt;
    record.digest = QString::fromStdString(digest->get<std::string>());
  }
  if (const auto backups = doc.find(kBackups); backups != doc.end()) {
    if (!backups->is_object()) return std::nullopt;
    // Set before the loop so that an empty object gives an empty map, no backups to take along,
    // while a missing member stays none, not known.
    record.backups.emplace();
    for (const auto& [name, digest] : backups->items()) {
      // One digest that is no text rejects the record, so a caller never gets a shortened list.
      if (!digest.is_string()) return std::nullopt;
      record.backups->insert(QString::fromStdString(name),
                             QString::fromStdString(digest.get<std::string>()));
    }
  }
  if (const auto arrived = doc.find(kArrived); arrived != doc.end()) {
    if (!arrived->is_boolean()) return std::nullopt;
    record.arrived = arrived->get<bool>();
  }
  return record;
}

// Writes every member, even an empty backup list, which keeps the record distinct from an earlier
// build's when read back.
QByteArray encodeMoveRecord(const QString& projectId, const QString& fromId, const QString& digest,
                            const QMap<QString, QString>& backups, bool arrived) {
  OrderedJson doc = OrderedJson::object();
  doc["projectId"] = projectId.toStdString();
  doc[kMovedFrom] = fromId.toStdString();
  doc[kMovedDigest] = digest.toStdString();
  OrderedJson names = OrderedJson::object();
  for (auto it = backups.constBegin(); it != backups.constEnd(); ++it) {
    names[it.key().toStdString()] = it.value().toStdString();
  }
  doc[kBackups] = std::move(names);
  doc[kArrived] = arrived;
  return QByteArray::fromStdString(doc.dump());
}

}  // namespace korvane
