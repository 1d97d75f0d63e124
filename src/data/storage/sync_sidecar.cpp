/*
 * Converts sync records between a SyncSidecar and JSON bytes, computes the digests they carry, and
 * reads or creates their files in a project folder. Incoming bytes pass through decodeBytes and
 * then sidecarFrom, which does the checking; outgoing records are built by sidecarJson, alone or
 * nested in a continuation. carrySidecarAcrossReId joins both paths: it reads the old id's sidecar
 * and wraps it in a record filed under the new id.
 */
#include "data/storage/sync_sidecar.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/own_folder.h"
#include "core/regular_file.h"
#include "core/safe_path.h"
#include "data/storage/file_write.h"
#include "data/storage/project_files.h"
#include "engine/models/json_nesting.h"

namespace korvane {
namespace {

using OrderedJson = nlohmann::ordered_json;
constexpr char kContinues[] = "continues";

template <typename J>
J decodeBytes(const QByteArray& bytes) {
  return parseOutsideJson<J>(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Id and time are required: if either is missing, is not text or, for the time, does not parse,
// the whole record is refused.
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
  // A digest that is missing or not text becomes none without failing the record, so a record with
  // only id and time still reads.
  const auto text = [&](const char* key) -> std::optional<QString> {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
  };
  sidecar.documentSha256 = text("documentSha256");
  sidecar.contentSha256 = text("contentSha256");
  return sidecar;
}

// Members are written in insertion order, and an unknown digest is left out rather than written as
// null.
OrderedJson sidecarJson(const SyncSidecar& sidecar) {
  OrderedJson doc = OrderedJson::object();
  doc["projectId"] = sidecar.projectId.toStdString();
  doc["serverUpdatedAt"] = sidecar.serverUpdatedAt.toIsoString().toStdString();
  if (sidecar.documentSha256) doc["documentSha256"] = sidecar.documentSha256->toStdString();
  if (sidecar.contentSha256) doc["contentSha256"] = sidecar.contentSha256->toStdString();
  return doc;
}

// Whether the folder's listing holds exactly that name (no case folding).
bool listedExactly(const QString& folder, const QString& name) {
  namespace fs = std::filesystem;
  // With an error code the directory iterator does not throw; a folder that cannot be opened or
  // read on ends the loop and counts as not listed.
  std::error_code ec;
  const std::u16string wanted = name.toStdU16String();
  for (fs::directory_iterator it(fs::path(folder.toStdU16String()), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().filename().u16string() == wanted) return true;
  }
  return false;
}

}  // namespace

// Hashes the exact text, so even a change of spacing gives another digest; contentDigest ignores
// such differences.
QString documentDigest(const QString& text) { return sha256Hex(text.toUtf8()); }

// Hashes the re-encoded JSON, so spacing and key order do not count: {"b":1, "a":2} and
// {"a":2,"b":1} both encode as {"a":2,"b":1} and share one digest. Text that is not a JSON object
// gives none.
std::optional<QString> contentDigest(const QString& text, const std::optional<QString>& withId) {
  // Decoded into sorted maps: the encoding then depends on the JSON alone.
  nlohmann::json doc = decodeBytes<nlohmann::json>(text.toUtf8());
  if (!doc.is_object()) return std::nullopt;
  // Replaces or adds the id before hashing, which gives the digest the same content would have
  // under withId.
  if (withId) doc["projectId"] = withId->toStdString();
  return sha256Hex(QByteArray::fromStdString(doc.dump()));
}

std::optional<SyncSidecar> parseSidecar(const QByteArray& bytes) {
  return sidecarFrom(decodeBytes<OrderedJson>(bytes));
}

QByteArray encodeSidecar(const SyncSidecar& sidecar) {
  return QByteArray::fromStdString(sidecarJson(sidecar).dump());
}

QByteArray encodeSidecar(const QString& projectId, UtcTime serverUpdatedAt,
                         std::optional<QString> documentSha256,
                         std::optional<QString> contentSha256) {
  return encodeSidecar(
      SyncSidecar{projectId, serverUpdatedAt, std::move(documentSha256), std::move(contentSha256)});
}

// A top-level "serverUpdatedAt" marks a plain sidecar, so such bytes are refused here. The nested
// record must pass the same checks as a sidecar of its own.
std::optional<SyncSidecar> parseContinuation(const QByteArray& bytes, const QString& projectId) {
  const OrderedJson doc = decodeBytes<OrderedJson>(bytes);
  if (!doc.is_object() || doc.contains("serverUpdatedAt")) return std::nullopt;
  const auto id = doc.find("projectId");
  const auto continued = doc.find(kContinues);
  if (id == doc.end() || !id->is_string() || id->get<std::string>() != projectId.toStdString() ||
      continued == doc.end()) {
    return std::nullopt;
  }
  return sidecarFrom(*continued);
}

// The time appears only inside the nested record, so parseSidecar refuses these bytes and
// parseContinuation accepts them.
QByteArray encodeContinuation(const QString& projectId, const SyncSidecar& continued) {
  OrderedJson doc = OrderedJson::object();
  doc["projectId"] = projectId.toStdString();
  doc[kContinues] = sidecarJson(continued);
  return QByteArray::fromStdString(doc.dump());
}

std::optional<SyncSidecar> readOwnSidecar(const QString& folder, const QString& projectId) {
  // The id becomes part of a file name, so it is checked before any path is built from it.
  if (!isSafePathComponent(projectId)) return std::nullopt;
  const QString name = project_files::sidecarName(projectId);
  const QString path = folder + u'/' + name;
  const QFileInfo info(path);
  // Where the file system ignores case, a path for "ab" can open the file of "AB"; comparing with
  // the listed name rules that out.
  if (info.isSymLink() || !info.isFile() || !listedExactly(folder, name)) return std::nullopt;
  const RegularFileRead read = readRegularFile(path, {"a sync sidecar", kMaxSidecarBytes});
  if (!read.ok()) return std::nullopt;
  auto sidecar = parseSidecar(read.bytes);
  // The id inside must match too, since a file's name alone does not prove whose record it holds.
  if (!sidecar || sidecar->projectId != projectId) return std::nullopt;
  return sidecar;
}

// Returns false, writing nothing, when the new id is not a record id, its file name is taken, or
// the old id has no readable sidecar. The old file stays in place.
bool carrySidecarAcrossReId(const QString& folder, const QString& oldId, const QString& newId) {
  if (!isRecordId(newId)) return false;
  const QString target = folder + u'/' + project_files::sidecarName(newId);
  // QFileInfo::exists follows links and reports false for a dangling one, hence the separate link
  // test.
  if (QFileInfo::exists(target) || isLink(target)) return false;
  const auto continued = readOwnSidecar(folder, oldId);
  if (!continued) return false;
  writeReplacing(target, encodeContinuation(newId, *continued));
  return true;
}

}  // namespace korvane
