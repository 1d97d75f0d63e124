/*
 * Folds the type lists into one table of flag bits on first use, so a single lookup answers them
 * all; ids outside the table fall back to the prefix test.
 */
#include "engine/trace/trace_types.h"

#include <unordered_map>

#include "engine/models/ordered_map.h"

namespace korvane {

namespace {

using FlagTable = std::unordered_map<std::string_view, unsigned, TextHash, std::equal_to<>>;

unsigned prefixFlags(std::string_view typeId) {
  for (std::string_view prefix : kPassThroughPrefixes) {
    if (typeId.starts_with(prefix)) return kPassThroughFlag;
  }
  return 0;
}

template <std::size_t N>
void mark(FlagTable& table, const std::array<std::string_view, N>& types, unsigned flag) {
  // A new entry starts at 0 and each list adds its bit: "mot3ph" collects 4, 8 and 16, which makes
  // 28.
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
    // Listed types carry their prefix flag already, so a lookup that finds one is final.
    for (auto& [type, flags] : t) flags |= prefixFlags(type);
    return t;
  }();
  return kTable;
}

}  // namespace

unsigned typeFlags(std::string_view typeId) {
  const FlagTable& table = flagTable();
  const auto it = table.find(typeId);
  // find() leaves the shared table unchanged for an unlisted id, where operator[] would insert it.
  return it == table.end() ? prefixFlags(typeId) : it->second;
}

}  // namespace korvane
