// Working state of one tracePower call. Each phase reads what the earlier ones left
// and may overwrite it; nothing here outlives the call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/conduction.h"
#include "engine/graph.h"
#include "engine/models/component.h"
#include "engine/models/ordered_map.h"
#include "engine/models/snapshot.h"
#include "engine/models/solve_result.h"

namespace korvane::trace {

using KeySet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
template <class V>
using KeyMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// An internal pair of a component with its conduction in the component's present state.
struct CondPair {
  std::string_view first;
  std::string_view second;
  bool conducts = false;
};

// Phases 5 to 9: what a drive, transformer or chopper made of its input (by component id).
struct DriveOut {
  double output = 0;  // output phase voltage, 0 while the inputs are not all live
  bool inputLive = false;
};
struct TransformerOut {
  bool primaryLive = false;
  bool secondaryLive = false;
  bool dirError = false;
  double vin = 0;         // whole volts
  double secondaryV = 0;  // only while the secondary is live
};
struct ChopperOut {
  bool outputLive = false;
  double vin = 0;  // whole volts
};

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
  // Internal pairs and their conduction, asked once per component and call: neither the
  // states nor the properties that conduction reads change while the trace runs.
  std::unordered_map<const CompInstance*, std::vector<CondPair>> pairCache;

  // Phases 5 to 9: drives, sensor outputs, PLC inputs, transformers and choppers.
  KeyMap<DriveOut> driveOut;
  KeyMap<std::optional<double>> plcInput;  // whole volts at "IN", none while unwired
  KeyMap<TransformerOut> transformerOut;
  KeyMap<ChopperOut> chopperOut;

  // Phases 10 to 16: paths, nets, load voltages and the nodal solve.

  // Phases 17 to 24: wire flow, load power and meter readings.

  // The component of a terminal key (text before the first ':'), or null.
  CompInstance* compOf(std::string_view key) const;
  const std::vector<AdjEntry>& adjacency(std::string_view key) const;
  // Whether some wire has an end on the terminal.
  bool wired(std::string_view key) const { return graph.contains(key); }
  // The voltage of a terminal; a terminal without a record counts as 0 V.
  double volt(std::string_view key) const;
  // The live hop of a terminal, or `fallback` when it has none.
  int liveHopOr(std::string_view key, int fallback) const;
  // getInternalPairs of the component with isConductive of each pair, cached.
  const std::vector<CondPair>& pairsOf(const CompInstance& comp);
  WireEnergy* wireRecord(std::string_view wireId) { return wireEnergy.find(wireId); }

  // Read-outs of phases 5 to 9 for the later phases; absent entries read as dead.
  double driveOutput(std::string_view compId) const;
  bool driveInputLive(std::string_view compId) const;
  const TransformerOut* transformer(std::string_view compId) const;
  const ChopperOut* chopper(std::string_view compId) const;
};

std::string nk(std::string_view compId, std::string_view tid);
std::string_view tidOf(std::string_view key);
// The text before the first ':' of a terminal key.
std::string_view compIdOf(std::string_view key);

}  // namespace korvane::trace
