// The circuit handed to one solve: the live lists of the circuit state, not copies,
// because the solve and the behaviours update states and run-time values in place.
#pragma once

#include <vector>

#include "engine/models/component.h"
#include "engine/models/wire.h"

namespace korvane {

struct Snapshot {
  std::vector<CompInstance>& comps;
  std::vector<WireData>& wires;
};

}  // namespace korvane
