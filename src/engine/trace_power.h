// The electrical solve: live and neutral terminals, node voltages, wire flow, load
// power and motor rotation for one instant of a circuit.
#pragma once

#include <optional>
#include <string_view>

#include "engine/models/snapshot.h"
#include "engine/models/solve_result.h"

namespace korvane {

// Writes run-time properties ("_" keys, "lampOn") into the snapshot's components as a
// side effect; never throws on missing or unreadable data.
SolveResult tracePower(const Snapshot& snapshot);

// The record a supply terminal carries, or none.
std::optional<NodeV> getSourceVoltage(const CompInstance& comp, std::string_view tid);

}  // namespace korvane
