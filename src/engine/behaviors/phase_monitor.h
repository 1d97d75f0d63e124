// Phase liveness tracking shared by the motor-protection breaker and the phase-failure relay.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/models/component.h"
#include "engine/models/ordered_map.h"
#include "engine/models/solve_result.h"
#include "engine/models/wire.h"

namespace korvane {

// The first of L1, L2, L3, T1, T2, T3 that was live on the previous pass and is dead now,
// or none. `liveness` (terminal id -> boolean) is updated in place up to the dropped
// terminal; a dropped terminal keeps its true entry so the drop is found again next pass.
// A value that is not an object is replaced by an empty map first.
std::optional<std::string> detectPhaseDrop(const CompInstance& comp,
                                           const std::vector<WireData>& wires,
                                           const OrderedMap<NodeV>& nodeV, Json& liveness);

}  // namespace korvane
