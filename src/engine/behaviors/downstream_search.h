// The depth-first walk behind the downstream searches of breakers and energy meters: from
// a device's outgoing terminals through wires and the conducting pairs of the devices met.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/graph.h"
#include "engine/models/component.h"
#include "engine/models/ordered_map.h"

namespace korvane {

// Components by id, viewing the ids of the live list; where two share an id the later wins.
using CompIndex =
    std::unordered_map<std::string_view, const CompInstance*, TextHash, std::equal_to<>>;
CompIndex indexById(const std::vector<CompInstance>& comps);

// How far the walk goes from a terminal it has reached.
enum class Reach {
  kStop,       // no further
  kWiresOnly,  // along its wires, not through the component
  kOnward,     // along its wires, then through the component's conducting pairs
};

// Marks the device's `behind` terminals and then its `outgoing` ones as visited and walks
// depth first from the outgoing ones (the last put is taken first). Each terminal taken
// whose component exists is handed to `reach` with its "id:tid" key, which decides how far
// to go on. Wires are followed in wire order, internal pairs in getInternalPairs order and
// only where isConductive holds; no terminal is taken twice.
void walkDownstream(const CompInstance& device, std::span<const std::string_view> behind,
                    std::span<const std::string_view> outgoing, const WireGraph& graph,
                    const CompIndex& byId,
                    const std::function<Reach(const CompInstance&, const std::string&)>& reach);

}  // namespace korvane
