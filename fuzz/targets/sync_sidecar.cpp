// A sync sidecar as the cloud-mirrored store reads it: a record or nothing, never a failure;
// a record written back reads back alike.
#include <cstdint>

#include "data/storage/composite_save_storage.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  const auto sidecar = parseSidecar(fuzz::bytes(data, size));
  if (!sidecar) return 0;
  const auto again = parseSidecar(encodeSidecar(sidecar->projectId, sidecar->serverUpdatedAt));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->projectId == sidecar->projectId);
  FUZZ_CHECK(again->serverUpdatedAt == sidecar->serverUpdatedAt);
  return 0;
}
