// The circuit numbered once per behaviour pass for the searches that walk it: terminal keys
// ("id:tid") as integers, the wire adjacency over them and the component at each terminal.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/models/ordered_map.h"
#include "engine/models/snapshot.h"

namespace korvane {

class CircuitIndex {
 public:
  explicit CircuitIndex(const Snapshot& snapshot);

  const std::vector<CompInstance>& comps() const { return comps_; }
  // The component with this id (where two share an id, the later one), or -1.
  int compOf(std::string_view id) const;

  // The terminal of a key, numbered on first need: searches reach terminals that no wire
  // touches through the components' internal pairs.
  int node(std::string_view key);
  int node(std::string&& key);
  std::size_t nodeCount() const { return keys_.size(); }
  const std::string& key(int node) const { return keys_[static_cast<std::size_t>(node)]; }
  // The component a key names (the text before its first colon), or -1.
  int compAt(int node) const { return nodeComp_[static_cast<std::size_t>(node)]; }
  // The terminals wired to this one, in wire order (a self-wire lists its end twice).
  std::span<const int> wired(int node) const;

 private:
  int add(std::string&& key);

  std::vector<CompInstance>& comps_;
  std::unordered_map<std::string_view, int> compById_;
  // Keys stay put in a deque, so the map can view them.
  std::deque<std::string> keys_;
  std::unordered_map<std::string_view, int> nodeByKey_;
  std::vector<int> nodeComp_;
  std::vector<int> adjacencyStart_;  // covers the terminals numbered from the wires
  std::vector<int> adjacency_;
};

}  // namespace korvane
