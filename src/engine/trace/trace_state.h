// Working state of one tracePower call. Each phase reads what the earlier ones left
// and may overwrite it; nothing here outlives the call.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/graph.h"
#include "engine/models/component.h"
#include "engine/models/ordered_map.h"
#include "engine/models/snapshot.h"
#include "engine/models/solve_result.h"

namespace korvane::trace {

using KeySet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
template <class V>
using KeyMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

struct TraceState {
  explicit TraceState(const Snapshot& s) : snapshot(s) {}

  const Snapshot& snapshot;

  // Phases 1 to 4.
  KeyMap<CompInstance*> compIndex;  // a later component with a repeated id wins
  WireGraph graph;
  OrderedMap<NodeV> nodeV;
  OrderedMap<WireEnergy> wireEnergy;
  OrderedMap<CompPower> compPower;
  OrderedMap<std::optional<std::string>> motorRotation;
  std::vector<std::string> liveQueue;
  std::vector<std::string> neutralQueue;
  KeyMap<int> neutralHops;
  KeyMap<int> liveHops;
  KeySet seen;

  // Phases 10 to 16: paths, nets, load voltages and the nodal solve.

  // Phases 17 to 24: wire flow, load power and meter readings.

  // The component of a terminal key (text before the first ':'), or null.
  CompInstance* compOf(std::string_view key) const;
  const std::vector<AdjEntry>& adjacency(std::string_view key) const;
};

std::string nk(std::string_view compId, std::string_view tid);
std::string_view tidOf(std::string_view key);

}  // namespace korvane::trace
