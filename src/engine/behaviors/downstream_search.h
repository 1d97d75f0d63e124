// The depth-first walk behind the downstream searches of breakers, fuses, motor-protection
// breakers and energy meters: from a device's outgoing terminals through wires and the
// conducting pairs of the devices met, on the pass's numbered circuit.
#pragma once

#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/circuit_index.h"
#include "engine/models/component.h"
#include "engine/models/ordered_map.h"

namespace korvane {

// Components by id, viewing the ids of the live list; where two share an id the later wins.
using CompIndex =
    std::unordered_map<std::string_view, const CompInstance*, TextHash, std::equal_to<>>;
CompIndex indexById(const std::vector<CompInstance>& comps);

// How far the walk goes from a terminal it has reached.
enum class Reach {
  kStop,       // no further
  kWiresOnly,  // along its wires, not through the component
  kOnward,     // along its wires, then through the component's conducting pairs
};

// Walks for one behaviour's apply: the components' conducting pairs are read once each, as
// nothing switches while the behaviour searches.
class DownstreamWalker {
 public:
  explicit DownstreamWalker(CircuitIndex& index) : index_(index) {}

  // Marks the device's `behind` terminals and then its `outgoing` ones as visited and walks
  // depth first from the outgoing ones (the last put is taken first). Each terminal taken
  // whose component exists is handed to `reach(comp, node)`, which decides how far to go
  // on. Wires are followed in wire order, internal pairs in getInternalPairs order and
  // only where isConductive holds; no terminal is taken twice.
  // `device` is the device's place in the index's component list.
  template <class ReachFn>
  void walk(int device, std::span<const std::string_view> behind,
            std::span<const std::string_view> outgoing, ReachFn&& reach) {
    start(device, behind, outgoing);
    while (!stack_.empty()) {
      const int n = stack_.back();
      stack_.pop_back();
      const int c = index_.compAt(n);
      if (c < 0) continue;
      const Reach how = reach(c, n);
      if (how == Reach::kStop) continue;
      for (const int other : index_.wired(n)) visit(other);
      if (how == Reach::kWiresOnly) continue;
      for (const auto& [a, b] : conductingPairs(c)) {
        if (a == n) visit(b);
        if (b == n) visit(a);
      }
    }
  }

  CircuitIndex& index() { return index_; }

 private:
  void start(int device, std::span<const std::string_view> behind,
             std::span<const std::string_view> outgoing);
  void visit(int node) {
    unsigned& s = stamp_[static_cast<std::size_t>(node)];
    if (s == generation_) return;
    s = generation_;
    stack_.push_back(node);
  }
  // Keeps a visit mark for every numbered terminal.
  void fitMarks() { stamp_.resize(index_.nodeCount(), 0); }
  // The component's internal pairs that conduct now, as terminal numbers.
  std::span<const std::pair<int, int>> conductingPairs(int comp);

  CircuitIndex& index_;
  std::vector<unsigned> stamp_;
  unsigned generation_ = 0;
  std::vector<int> stack_;
  std::vector<int> starts_;
  // Each component's conducting pairs, read on first need: its entries in pairs_ from
  // pairsStart_ (-1 while unread), pairsCount_ of them.
  std::vector<std::pair<int, int>> pairs_;
  std::vector<int> pairsStart_;
  std::vector<int> pairsCount_;
};

}  // namespace korvane
