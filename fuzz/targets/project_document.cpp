// The project document as the stores read it: it loads as a sound circuit or fails with one of
// the decoder's two error kinds; what loads saves and loads again alike.
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/errors.h"
#include "data/catalog/catalog.h"
#include "data/project_serializer.h"
#include "fuzz_support.h"

namespace korvane {
namespace {

void checkSound(const ProjectData& d) {
  std::unordered_map<std::string, const CompInstance*> byId;
  for (const CompInstance& c : d.comps) {
    FUZZ_CHECK(byId.emplace(c.id, &c).second);
    const CompDef* def = kCatalog.find(c.defId);
    FUZZ_CHECK(def != nullptr);
    FUZZ_CHECK(c.defVersion == def->version);
    FUZZ_CHECK(c.terminals != nullptr);
    FUZZ_CHECK(c.props.is_object());
    for (auto it = c.props.begin(); it != c.props.end(); ++it) {
      FUZZ_CHECK(!it.key().starts_with('_'));
    }
  }
  for (const WireData& w : d.wires) {
    for (const WireEnd* e : {&w.from, &w.to}) {
      auto it = byId.find(e->id);
      FUZZ_CHECK(it != byId.end());
      FUZZ_CHECK(it->second->terminal(e->tid) != nullptr);
    }
  }
}

// Decode, encode, decode: the same components, wires and name, with nothing more to report.
// Ids that only differed in ways the integer form drops ("7" and "007") may merge.
void checkRoundTrip(const ProjectData& d) {
  const std::string text =
      ProjectSerializer::encode(d.comps, d.wires, d.name, "p", std::chrono::microseconds{0});
  const ProjectData again = ProjectSerializer::decode(text);
  const Json doc = Json::parse(text);
  std::set<std::string> written;
  for (const Json& comp : doc["comps"]) written.insert(comp["id"].dump());
  if (written.size() != d.comps.size()) return;
  FUZZ_CHECK(again.comps.size() == d.comps.size());
  FUZZ_CHECK(again.wires.size() == d.wires.size());
  FUZZ_CHECK(again.name == d.name);
  FUZZ_CHECK(!again.report.isNotEmpty());
  for (std::size_t i = 0; i < d.comps.size(); ++i) {
    FUZZ_CHECK(again.comps[i].defId == d.comps[i].defId);
    FUZZ_CHECK(again.comps[i].props == d.comps[i].props);
  }
}

}  // namespace
}  // namespace korvane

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
  checkSound(loaded);
  checkRoundTrip(loaded);
  return 0;
}
