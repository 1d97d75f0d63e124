// The project document as the stores read it: it loads as a sound circuit or fails with one of
// the decoder's two error kinds; what loads saves and loads again alike.
#include <cstdint>
#include <string_view>

#include "engine/errors.h"
#include "fuzz_support.h"
#include "project_document_contract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ProjectData loaded;
  try {
    loaded = ProjectSerializer::decode(text);
  } catch (const FormatError&) {
    return 0;
  } catch (const UnsupportedOperationError&) {
    return 0;
  }
  FUZZ_CHECK(fuzz::soundCircuitFault(loaded).empty());
  FUZZ_CHECK(fuzz::roundTripFault(loaded).empty());
  return 0;
}
