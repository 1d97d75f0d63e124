// Type tests and change requests shared by the coil, sensor and load behaviours.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "engine/behaviors/device_readings.h"

namespace korvane {

inline bool isOneOf(std::string_view typeId, std::span<const std::string_view> types) {
  return std::ranges::find(types, typeId) != types.end();
}

// Requests a state word only when it differs from the component's present one, so an
// unchanged device never forces the tick's second solve.
inline void requestState(StateDelta& delta, const CompInstance& comp, std::string_view state) {
  if (comp.state != state) delta.setState(comp.id, std::string(state));
}

// A coil-operated device follows its coil; requested only when the flag differs from the
// component's present one.
inline void requestPulledIn(StateDelta& delta, const CompInstance& comp, bool pulledIn) {
  if (pulledIn != comp.energized) requestOutput(delta, comp, pulledIn);
}

}  // namespace korvane
