// A sync sidecar as the cloud-mirrored store reads it, and the record a re-id leaves: a record or
// nothing, never a failure; a record written back reads back alike, every member of it.
#include "data/storage/internal/sync_sidecar.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "data/storage/internal/folder_pass.h"
#include "engine/models/json_nesting.h"
#include "fuzz_support.h"

namespace {

using namespace korvane;

bool same(const SyncSidecar& a, const SyncSidecar& b) {
  return a.projectId == b.projectId && a.serverUpdatedAt == b.serverUpdatedAt &&
         a.documentSha256 == b.documentSha256;
}

// The id a record names, so that a record of a re-id is read as the store reads it.
QString namedId(const QByteArray& bytes) {
  const auto doc = parseOutsideJson<nlohmann::json>(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!doc.is_object()) return {};
  const auto id = doc.find("projectId");
  return id != doc.end() && id->is_string() ? QString::fromStdString(id->get<std::string>())
                                            : QString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = fuzz::bytes(data, size);
  if (const auto sidecar = parseSidecar(bytes)) {
    const auto again = parseSidecar(encodeSidecar(*sidecar));
    FUZZ_CHECK(again.has_value() && same(*again, *sidecar));
    // A sidecar of the id itself is never taken for a record of a re-id.
    FUZZ_CHECK(!parseReIdRecord(encodeSidecar(*sidecar), sidecar->projectId));
  }
  const QString id = namedId(bytes);
  if (const auto record = parseReIdRecord(bytes, id)) {
    // Only an old id that derives the record's own id is ever read.
    FUZZ_CHECK(derivedProjectId(record->oldId) == id);
    const auto again = parseReIdRecord(encodeReIdRecord(id, record->oldId), id);
    FUZZ_CHECK(again.has_value() && again->oldId == record->oldId && !again->continued);
    if (record->continued) {
      const auto carried = parseSidecar(encodeSidecar(*record->continued));
      FUZZ_CHECK(carried.has_value() && same(*carried, *record->continued));
    }
  }
  return 0;
}
