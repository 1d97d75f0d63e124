#include "engine/trace/trace_types.h"

#include <unordered_map>

namespace korvane {

namespace {

using FlagTable = std::unordered_map<std::string_view, unsigned>;

template <std::size_t N>
void mark(FlagTable& table, const std::array<std::string_view, N>& types, unsigned flag) {
  for (std::string_view t : types) table[t] |= flag;
}

const FlagTable& flagTable() {
  static const FlagTable kTable = [] {
    FlagTable t;
    mark(t, kSourceTypes, kSourceFlag);
    mark(t, kPassThroughTypes, kPassThroughFlag);
    mark(t, kLoadTypes, kLoadFlag);
    mark(t, kThreePhaseMotorTypes, kThreePhaseMotorFlag);
    mark(t, kMotorTypes, kMotorFlag);
    mark(t, kCoilTypes, kCoilFlag);
    return t;
  }();
  return kTable;
}

}  // namespace

unsigned typeFlags(std::string_view typeId) {
  const FlagTable& table = flagTable();
  auto it = table.find(typeId);
  unsigned flags = it == table.end() ? 0u : it->second;
  for (std::string_view prefix : kPassThroughPrefixes) {
    if (typeId.starts_with(prefix)) flags |= kPassThroughFlag;
  }
  return flags;
}

}  // namespace korvane
