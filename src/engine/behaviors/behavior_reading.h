// What several behaviours read from a component and a solve, in one place.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/circuit_index.h"
#include "engine/models/component.h"
#include "engine/models/solve_result.h"
#include "engine/state_delta.h"

namespace korvane {

inline bool isOneOf(std::string_view typeId, std::span<const std::string_view> types) {
  return std::ranges::find(types, typeId) != types.end();
}

// The components of these types in list order, from the pass's index of the circuit: one
// look-up per type rather than a text comparison per component and behaviour.
inline std::vector<CompInstance*> componentsOfType(const Snapshot& snapshot, StateDelta& delta,
                                                   std::initializer_list<std::string_view> types) {
  const CircuitIndex& index = delta.circuitIndex(snapshot);
  std::vector<int> places;
  for (std::string_view t : types) {
    const std::span<const int> of = index.ofType(t);
    places.insert(places.end(), of.begin(), of.end());
  }
  if (types.size() > 1) std::ranges::sort(places);
  std::vector<CompInstance*> found;
  found.reserve(places.size());
  for (const int p : places) found.push_back(&snapshot.comps[static_cast<std::size_t>(p)]);
  return found;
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
