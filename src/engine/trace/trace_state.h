// Working state of one tracePower call. Each phase reads what the earlier ones left
// and may overwrite it; nothing here outlives the call.
//
// Terminal keys ("id:tid") are also numbered once per call (KeyId): hot loops walk the
// numbered wire graph and per-key arrays instead of hashing texts. The text-keyed maps
// (nodeV, wireEnergy, ...) stay the records of the result; nodeV is reached by number
// through node()/setNode(), which stay in step with writes made straight into nodeV.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/conduction.h"
#include "engine/graph.h"
#include "engine/mna_solver.h"
#include "engine/models/component.h"
#include "engine/models/ordered_map.h"
#include "engine/models/snapshot.h"
#include "engine/models/solve_result.h"
#include "engine/trace/nets.h"
#include "engine/trace/trace_topology.h"

namespace korvane::trace {

using KeySet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// A missing hop.
inline constexpr int kUnsetHop = -1;

// An internal pair of a component with its conduction in the component's present state.
struct CondPair {
  std::string_view first;
  std::string_view second;
  bool conducts = false;
  // The keys of the pair's ends, where the circuit numbers them (else kNoKey).
  KeyId firstKey = kNoKey;
  KeyId secondKey = kNoKey;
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
  // A topology given here must have been built from (or match) the snapshot; without
  // one, phase 1 builds its own.
  explicit TraceState(const Snapshot& s, std::shared_ptr<const TraceTopology> topology = nullptr);

  const Snapshot& snapshot;

  // Phases 1 to 4.
  OrderedMap<NodeV> nodeV;            // only ever grows: records are replaced, never erased
  OrderedMap<WireEnergy> wireEnergy;  // one record per wire id, all made in phase 1
  OrderedMap<CompPower> compPower;
  OrderedMap<std::optional<std::string>> motorRotation;
  std::vector<KeyId> liveQueue;
  std::vector<KeyId> neutralQueue;
  std::vector<int> neutralHops;  // by key; kUnsetHop when none
  std::vector<int> liveHops;     // by key; kUnsetHop when none

  // By wire index: the keys of the wire's ends.
  std::span<const KeyId> wireFrom;
  std::span<const KeyId> wireTo;

  // Phases 5 to 9: drives, sensor outputs, PLC inputs, transformers and choppers.
  KeyMap<DriveOut> driveOut;
  KeyMap<std::optional<double>> plcInput;  // whole volts at "IN", none while unwired
  KeyMap<TransformerOut> transformerOut;
  KeyMap<ChopperOut> chopperOut;

  // Phases 10 to 16: paths, nets, load voltages and the nodal solve.
  KeySet returnTerminals;                // terminal keys where a complete path ends
  std::vector<std::string> pathStarts;   // terminal keys, in search order
  KeySet energizedLoads;                 // component ids; phase 16 adds and removes some
  KeyMap<KeySet> motorTerminalsReached;  // motor id -> winding terminal ids a path reached
  bool pathBudgetExhausted = false;      // the path walk gave up on some loads (phase 11)
  Nets nets{*this};                      // phase 12
  KeyMap<std::string> netLabels;         // net root -> supply label "L1", "L2", "L3" or "L"
  OrderedMap<double> loadVoltages;       // component id -> volts across the load
  OrderedMap<double> loadCurrents;       // component id -> amperes through it, from the solve
  std::vector<MnaLoad> nodalLoads;
  std::vector<MnaSource> nodalSources;
  OrderedMap<double> netVoltages;  // net root -> volts, as solved in phase 16

  // Phases 17 to 24: wire flow, load power and meter readings.
  std::unordered_set<const WireEnergy*> directedAtLoads;  // phase 20; phase 21 skips them

  // The component of a terminal key (text before the first ':'), or null.
  CompInstance* compOf(std::string_view key) const;
  const std::vector<AdjEntry>& adjacency(std::string_view key) const;
  // Whether some wire has an end on the terminal.
  bool wired(std::string_view key) const;
  // The voltage of a terminal; a terminal without a record counts as 0 V.
  double volt(std::string_view key) const;
  // The live hop of a terminal, or `fallback` when it has none.
  int liveHopOr(std::string_view key, int fallback) const;
  // getInternalPairs of the component with isConductive of each pair, cached for the
  // components of the list; the view stays valid for the whole call.
  std::span<const CondPair> pairsOf(const CompInstance& comp);
  // The key of one end of a pair of pairsOf(comp), numbering it when it is new.
  KeyId pairKey(const CompInstance& comp, const CondPair& p, bool second) {
    const KeyId k = second ? p.secondKey : p.firstKey;
    return k != kNoKey ? k : internTermKey(comp, second ? p.second : p.first);
  }
  WireEnergy* wireRecord(std::string_view wireId) { return wireEnergy.find(wireId); }
  // Whether key k is the first (or `second`) end of p, one of pairsOf(*compOf(k)): by
  // number, or by terminal id where numbers cannot tell (see keyByNumber).
  bool isPairEnd(KeyId k, const CondPair& p, bool second) const {
    const KeyId end = second ? p.secondKey : p.firstKey;
    if (end != kNoKey && byNumber(k)) return end == k;
    return (second ? p.second : p.first) == tidOf(k);
  }

  // Read-outs of phases 5 to 9 for the later phases; absent entries read as dead.
  double driveOutput(std::string_view compId) const;
  bool driveInputLive(std::string_view compId) const;
  const TransformerOut* transformer(std::string_view compId) const;
  const ChopperOut* chopper(std::string_view compId) const;

  // The neutral hop of a terminal, or `fallback` when it has none.
  int neutralHopOr(std::string_view key, int fallback) const;
  // Set a hop by key text (numbering the key when it is new), for states made by hand.
  void setLiveHop(std::string_view key, int hop) { liveHops[internKey(key)] = hop; }
  void setNeutralHop(std::string_view key, int hop) { neutralHops[internKey(key)] = hop; }
  // The text-keyed wire graph of buildGraph, made on first use; the numbered graph
  // below serves the hot loops.
  const WireGraph& wireGraph() const;

  // Phase 1: the component index, the numbered keys and wire graph, one wire record per
  // wire id and the empty per-key arrays.
  void build();

  // --- Numbered keys.
  // The number of a key text, or kNoKey.
  KeyId key(std::string_view text) const;
  KeyId key(std::string_view compId, std::string_view tid) const;
  // The number of a key text, numbering it when it is new. Keys are the terminals of the
  // components in list order, then wire ends that name no such terminal; keys made after
  // phase 1 are rare (records seeded on terminals that a component's type lacks), so a
  // per-key array of a later phase sizes itself by keyCount() and checks its bounds.
  KeyId internKey(std::string_view text);
  std::size_t keyCount() const { return baseKeys_ + extraText_.size(); }
  const std::string& text(KeyId k) const {
    return isBase(k) ? base_->keyText[k] : extraText_[k - baseKeys_];
  }
  // The key of a component's terminal (a component of snapshot.comps), or kNoKey when
  // neither the component nor any wire has it.
  KeyId termKey(const CompInstance& comp, std::string_view tid) const;
  // The same, numbering the key when it is new (a terminal that the type lacks).
  KeyId internTermKey(const CompInstance& comp, std::string_view tid);
  // The keys of a component's terminals (a component of snapshot.comps), in list order.
  std::span<const KeyId> termKeys(const CompInstance& comp) const;
  std::string_view tidOf(KeyId k) const;
  std::string_view compIdOf(KeyId k) const;
  // The key's component as compOf(text) finds it, or null.
  CompInstance* compOf(KeyId k) const {
    if (k == kNoKey) return nullptr;
    return isBase(k) ? base_->keyComp[k] : extraComp_[k - baseKeys_];
  }
  // The wires at a key, in wire order (a wire with both ends on the key appears twice).
  std::span<const KeyAdj> adj(KeyId k) const { return base_->adj(k); }
  bool wired(KeyId k) const { return !adj(k).empty(); }
  // The record of a wire by its index in snapshot.wires.
  WireEnergy* wireRecord(int wireIndex) const { return wireRecords_[wireIndex]; }

  // --- Terminal records by number.
  NodeV* node(KeyId k);
  const NodeV* node(KeyId k) const { return const_cast<TraceState*>(this)->node(k); }
  NodeV& setNode(KeyId k, NodeV nv);
  double volt(KeyId k) const;
  int liveHopOr(KeyId k, int fallback) const;
  int neutralHopOr(KeyId k, int fallback) const;

  // Type flags (trace_types.h) of a component of snapshot.comps.
  unsigned flagsOf(const CompInstance& comp) const;

 private:
  bool isBase(KeyId k) const { return static_cast<std::size_t>(k) < baseKeys_; }
  std::uint32_t colonOf(KeyId k) const {
    return isBase(k) ? base_->keyColon[k] : extraColon_[k - baseKeys_];
  }
  // Keys made during the call are unique by text (internKey looks each text up first).
  bool byNumber(KeyId k) const {
    return isBase(k) ? base_->keyByNumber[k] != 0 : colonOf(k) < text(k).size();
  }
  void syncNodes();

  // The circuit's numbering, shared and read only; keys numbered during this call (rare)
  // follow it in the extra lists.
  std::shared_ptr<const TraceTopology> base_;
  std::size_t baseKeys_ = 0;
  bool built_ = false;
  std::deque<std::string> extraText_;
  KeyMap<KeyId> extraIds_;
  std::vector<CompInstance*> extraComp_;
  std::vector<std::uint32_t> extraColon_;
  std::vector<WireEnergy*> wireRecords_;  // by wire index; a repeated id shares one record

  mutable std::optional<WireGraph> graph_;
  std::vector<int> nodeSlot_;  // by key: position of the key's record in nodeV, -1 none
  std::size_t nodeSynced_ = 0;
  std::vector<std::span<const CondPair>> pairs_;  // by component list index
  std::vector<char> pairsReady_;
  // Where the pairs are kept: blocks that never grow past their first capacity, so views
  // stay put, and a call makes a few allocations rather than one per component.
  std::vector<std::vector<CondPair>> pairBlocks_;
};

std::string nk(std::string_view compId, std::string_view tid);
std::string_view tidOf(std::string_view key);
// The text before the first ':' of a terminal key.
std::string_view compIdOf(std::string_view key);

}  // namespace korvane::trace
