/*
 * Turns a snapshot into integer tables that searches can walk without comparing key texts. The
 * constructor maps ids and types to places in the component list, numbers both ends of each wire
 * and packs the neighbours into flat arrays; terminals no wire touches are numbered later, when
 * asked for. StateDelta hands out one index for its lifetime, taken from a CircuitIndexCache if it
 * has one, and the cache reuses its index while the circuit's shape matches.
 */
#include "engine/circuit_index.h"

#include <memory>

#include "engine/state_delta.h"
#include "engine/trace/trace_types.h"

namespace korvane {

// The component map has to be filled before the first wire is numbered, because add() looks up the
// owner of each new terminal in it.
CircuitIndex::CircuitIndex(const Snapshot& snapshot) : comps_(&snapshot.comps) {
  const std::vector<CompInstance>& comps = snapshot.comps;
  compById_.reserve(comps.size());
  compFlags_.reserve(comps.size());
  for (std::size_t i = 0; i < comps.size(); ++i) {
    compById_.insert_or_assign(comps[i].id, static_cast<int>(i));
    compFlags_.push_back(typeFlags(comps[i].defId));
    // Two components sharing an id both keep their place here, although the id lookup finds only
    // the later one.
    placesByType_[comps[i].defId].push_back(static_cast<int>(i));
  }
  termStart_.assign(comps.size(), -1);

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
  // Counts go one slot to the right, so the running sum turns them into start offsets. Wires 0-1
  // and 1-2 give counts 0,1,2,1 and starts 0,1,3,4: terminal 1 owns entries 1 and 2. The extra
  // last slot closes the final range.
  adjacencyStart_.assign(keys_.size() + 1, 0);
  for (const int n : ends) ++adjacencyStart_[static_cast<std::size_t>(n) + 1];
  for (std::size_t i = 1; i < adjacencyStart_.size(); ++i)
    adjacencyStart_[i] += adjacencyStart_[i - 1];
  adjacency_.resize(ends.size());
  adjacencyWire_.resize(ends.size());
  // A moving write position for each terminal, copied so that the starts themselves stay intact.
  std::vector<int> fill(adjacencyStart_.begin(), adjacencyStart_.end() - 1);
  const auto link = [&](int from, int to, std::size_t wire) {
    const auto at = static_cast<std::size_t>(fill[static_cast<std::size_t>(from)]++);
    adjacency_[at] = to;
    adjacencyWire_[at] = static_cast<int>(wire);
  };
  // Ends lie in pairs, so e / 2 is the wire's place in the list. Each wire is entered from both
  // sides; for the example above the neighbours become 1 | 0,2 | 1.
  for (std::size_t e = 0; e < ends.size(); e += 2) {
    link(ends[e], ends[e + 1], e / 2);
    link(ends[e + 1], ends[e], e / 2);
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

// Only for keys not yet in the map: a number is the key's place in keys_, and nodeComp_ grows in
// step with it. The map must view the stored string, not the argument, whose text has been moved
// away.
int CircuitIndex::add(std::string&& key) {
  const int n = static_cast<int>(keys_.size());
  const std::string_view kept = keys_.emplace_back(std::move(key));
  nodeByKey_.emplace(kept, n);
  nodeComp_.push_back(compOf(kept.substr(0, kept.find(':'))));
  return n;
}

std::span<const int> CircuitIndex::wired(int node) const {
  const auto n = static_cast<std::size_t>(node);
  // A terminal numbered after construction lies beyond the start table. No wire touches it, so its
  // list is empty.
  if (n + 1 >= adjacencyStart_.size()) return {};
  const auto begin = static_cast<std::size_t>(adjacencyStart_[n]);
  const auto end = static_cast<std::size_t>(adjacencyStart_[n + 1]);
  return {adjacency_.data() + begin, end - begin};
}

std::span<const int> CircuitIndex::ofType(std::string_view defId) const {
  const auto it = placesByType_.find(defId);
  return it == placesByType_.end() ? std::span<const int>() : std::span<const int>(it->second);
}

std::span<const int> CircuitIndex::wiresAt(int node) const {
  const std::span<const int> ends = wired(node);
  if (ends.empty()) return {};
  // Both arrays share one layout, so the offset of the neighbour span within adjacency_ also finds
  // the wires. The empty case has returned already, as its span has no pointer into that array.
  return {adjacencyWire_.data() + (ends.data() - adjacency_.data()), ends.size()};
}

std::span<const int> CircuitIndex::terminalNodes(int comp) {
  const auto c = static_cast<std::size_t>(comp);
  const CompInstance& owner = (*comps_)[c];
  const std::vector<TermDef>& terms = owner.terms();
  if (termStart_[c] < 0) {
    // The run stays contiguous because node() adds to keys_ but not to termNodes_. The start is
    // set even for an empty terminal list, so the numbering happens once per component.
    termStart_[c] = static_cast<int>(termNodes_.size());
    for (const TermDef& t : terms) termNodes_.push_back(node(terminalKey(owner.id, t.id)));
  }
  return {termNodes_.data() + termStart_[c], terms.size()};
}

int CircuitIndex::terminalNode(int comp, std::string_view tid) {
  const CompInstance& owner = (*comps_)[static_cast<std::size_t>(comp)];
  const std::vector<TermDef>& terms = owner.terms();
  for (std::size_t i = 0; i < terms.size(); ++i) {
    // The position in the terminal list is also the position in the span, as both follow the same
    // order. The first hit numbers the component's whole list.
    if (terms[i].id == tid) return terminalNodes(comp)[i];
  }
  return node(terminalKey(owner.id, tid));
}

std::shared_ptr<CircuitIndex> CircuitIndexCache::indexFor(const Snapshot& snapshot) {
  if (index_ && shape_.matches(snapshot)) {
    // The kept index still points at the component list of an earlier snapshot. Places are
    // unchanged under the same shape, so moving this pointer is enough, and the new snapshot must
    // outlive the use of the index.
    index_->comps_ = &snapshot.comps;
    return index_;
  }
  ++builds_;
  index_ = std::make_shared<CircuitIndex>(snapshot);
  shape_.record(snapshot);
  return index_;
}

// The first call decides: later calls on the same delta return that index without looking at the
// snapshot passed in. The delta holds a shared pointer, so the index lives on even if the cache
// moves to a new one.
CircuitIndex& StateDelta::circuitIndex(const Snapshot& snapshot) {
  if (!circuit_) {
    circuit_ =
        indexCache_ ? indexCache_->indexFor(snapshot) : std::make_shared<CircuitIndex>(snapshot);
  }
  return *circuit_;
}

}  // namespace korvane
