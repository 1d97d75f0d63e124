// What several behaviours read from a component and a solve, in one place.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "engine/models/component.h"
#include "engine/models/solve_result.h"
#include "engine/state_delta.h"

namespace korvane {

inline bool isOneOf(std::string_view typeId, std::span<const std::string_view> types) {
  return std::ranges::find(types, typeId) != types.end();
}

// The solve's entry for one terminal of a component; none when the terminal is dead.
inline const NodeV* nodeAt(const SolveResult& result, const CompInstance& comp,
                           std::string_view tid) {
  return result.nodeV().find(terminalKey(comp.id, tid));
}

inline bool isLive(const NodeV* node) { return node && node->v > 0; }

// A return side: a neutral conductor or a terminal at exactly 0 V.
inline bool isReturn(const NodeV* node) { return node && (node->v == 0 || node->neutral); }

// Requests a state word only when it differs from the component's present one, so an
// unchanged device never forces the tick's second solve.
inline void requestState(StateDelta& delta, const CompInstance& comp, std::string_view state) {
  if (comp.state != state) delta.setState(comp.id, std::string(state));
}

// A coil-operated device follows its coil: the flag and the state word "on" or "off",
// requested only when the flag differs from the component's present one.
inline void requestPulledIn(StateDelta& delta, const CompInstance& comp, bool pulledIn) {
  if (pulledIn == comp.energized) return;
  delta.setEnergized(comp.id, pulledIn);
  delta.setState(comp.id, pulledIn ? "on" : "off");
}

}  // namespace korvane
