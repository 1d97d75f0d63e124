// The catalogue of component types, the creation of components and the id counters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/models/component.h"

namespace korvane {

struct CompDef {
  std::string id;
  std::string name;
  double w = 0;
  double h = 0;
  TermList terminals;
  Json props = Json::object();
  std::string state;
  std::string category;
  int version = 1;
};

// Read-only view of the constant table: 127 entries in category order. The table
// itself is built on first use, so there is no static initialisation order to mind.
class Catalog {
 public:
  using const_iterator = std::vector<CompDef>::const_iterator;

  const CompDef* find(std::string_view typeId) const;
  bool contains(std::string_view typeId) const { return find(typeId) != nullptr; }
  const CompDef& at(std::string_view typeId) const;  // throws std::out_of_range
  std::size_t size() const;
  const_iterator begin() const;
  const_iterator end() const;
};

inline constexpr Catalog kCatalog{};

// A new component of `defId` at (x, y) with the next component id.
// Throws ArgumentError("unknown component type: <defId>") without drawing an id.
CompInstance createComponent(std::string_view defId, double x, double y);

std::string nextWireId();

// Terminals of a rosette with n outputs: IN, then O1..On.
TermList roseTerminals(int n);

// Counting never comes near this bound, so ids above it (a hand-written "idc" of 1e300, an id
// of nineteen digits) may stay unclaimed: they never raise a counter, and no counter can reach
// the top of its range.
inline constexpr long long kIdCounterCeiling = 1LL << 53;

// Raises both counters to n; they never go down, and an n above kIdCounterCeiling leaves them.
void raiseIdCounters(long long n);
long long componentIdCounter();
long long wireIdCounter();
void resetIdCountersForTest();

}  // namespace korvane
