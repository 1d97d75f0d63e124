// Lookups shared by the wire-flow and load-power phases.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/trace/trace_state.h"

namespace korvane::trace {

// A motor winding terminal: U, V or W, optionally followed by digits.
bool isWindingTerminal(std::string_view tid);
// The load voltage of a component; `missing` when it has none.
double loadVoltageOr(const TraceState& s, std::string_view compId, double missing);
// Indexes of the wires touching a component, in wire order (built on first use).
const std::vector<std::size_t>& wiresOf(TraceState& s, std::string_view compId);

}  // namespace korvane::trace
