// Lookups shared by the wire-flow and load-power phases.
#pragma once

#include <string_view>

#include "engine/trace/trace_state.h"

namespace korvane::trace {

// The load voltage of a component; `missing` when it has none.
double loadVoltageOr(const TraceState& s, std::string_view compId, double missing);

}  // namespace korvane::trace
