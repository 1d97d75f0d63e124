#include "engine/circuit_index.h"

#include <memory>

#include "engine/state_delta.h"

namespace korvane {

CircuitIndex::CircuitIndex(const Snapshot& snapshot) : comps_(&snapshot.comps) {
  const std::vector<CompInstance>& comps = snapshot.comps;
  compById_.reserve(comps.size());
  for (std::size_t i = 0; i < comps.size(); ++i)
    compById_.insert_or_assign(comps[i].id, static_cast<int>(i));

  // Both ends of each wire, numbered in the order met; then the adjacency in wire order.
  const std::vector<WireData>& wires = snapshot.wires;
  nodeByKey_.reserve(wires.size() * 2 + comps.size() * 2);
  nodeComp_.reserve(wires.size() * 2);
  std::vector<int> ends;
  ends.reserve(wires.size() * 2);
  for (const WireData& w : wires) {
    ends.push_back(node(terminalKey(w.from.id, w.from.tid)));
    ends.push_back(node(terminalKey(w.to.id, w.to.tid)));
  }
  adjacencyStart_.assign(keys_.size() + 1, 0);
  for (const int n : ends) ++adjacencyStart_[static_cast<std::size_t>(n) + 1];
  for (std::size_t i = 1; i < adjacencyStart_.size(); ++i)
    adjacencyStart_[i] += adjacencyStart_[i - 1];
  adjacency_.resize(ends.size());
  std::vector<int> fill(adjacencyStart_.begin(), adjacencyStart_.end() - 1);
  for (std::size_t w = 0; w < ends.size(); w += 2) {
    adjacency_[static_cast<std::size_t>(fill[static_cast<std::size_t>(ends[w])]++)] = ends[w + 1];
    adjacency_[static_cast<std::size_t>(fill[static_cast<std::size_t>(ends[w + 1])]++)] = ends[w];
  }
}

int CircuitIndex::compOf(std::string_view id) const {
  const auto it = compById_.find(id);
  return it == compById_.end() ? -1 : it->second;
}

int CircuitIndex::node(std::string_view key) {
  if (const auto it = nodeByKey_.find(key); it != nodeByKey_.end()) return it->second;
  return add(std::string(key));
}

int CircuitIndex::node(std::string&& key) {
  if (const auto it = nodeByKey_.find(key); it != nodeByKey_.end()) return it->second;
  return add(std::move(key));
}

int CircuitIndex::add(std::string&& key) {
  const int n = static_cast<int>(keys_.size());
  const std::string_view kept = keys_.emplace_back(std::move(key));
  nodeByKey_.emplace(kept, n);
  nodeComp_.push_back(compOf(kept.substr(0, kept.find(':'))));
  return n;
}

std::span<const int> CircuitIndex::wired(int node) const {
  const auto n = static_cast<std::size_t>(node);
  if (n + 1 >= adjacencyStart_.size()) return {};
  const auto begin = static_cast<std::size_t>(adjacencyStart_[n]);
  const auto end = static_cast<std::size_t>(adjacencyStart_[n + 1]);
  return {adjacency_.data() + begin, end - begin};
}

std::shared_ptr<CircuitIndex> CircuitIndexCache::indexFor(const Snapshot& snapshot) {
  if (index_ && shape_.matches(snapshot)) {
    index_->comps_ = &snapshot.comps;
    return index_;
  }
  ++builds_;
  index_ = std::make_shared<CircuitIndex>(snapshot);
  shape_.record(snapshot);
  return index_;
}

CircuitIndex& StateDelta::circuitIndex(const Snapshot& snapshot) {
  if (!circuit_) {
    circuit_ =
        indexCache_ ? indexCache_->indexFor(snapshot) : std::make_shared<CircuitIndex>(snapshot);
  }
  return *circuit_;
}

}  // namespace korvane
