// The wire adjacency over terminal keys that the power trace walks.
#pragma once

#include <string>
#include <vector>

#include "engine/models/ordered_map.h"
#include "engine/models/wire.h"

namespace korvane {

struct AdjEntry {
  std::string otherKey;
  std::string wireId;
  friend bool operator==(const AdjEntry&, const AdjEntry&) = default;
};

// Keys in the order first met, each list in wire order; untouched terminals have no key.
using WireGraph = OrderedMap<std::vector<AdjEntry>>;

WireGraph buildGraph(const std::vector<WireData>& wires);

}  // namespace korvane
