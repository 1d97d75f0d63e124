#include "calculators/calc_registry.h"

namespace korvane {

// Resolves a route identifier to its registry entry by a linear scan.
const CalcMeta* calcMetaFor(std::string_view id) {
  for (const CalcMeta& meta : kCalcRegistry) {
    if (meta.id == id) return &meta;
  }
  return nullptr;
}

}  // namespace korvane
