// The circuit numbered for the searches that walk it: terminal keys ("id:tid") as integers,
// the wire adjacency over them and the component at each terminal. Numbered once per
// behaviour pass, or kept between passes by a CircuitIndexCache.
#pragma once

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/circuit_shape.h"
#include "engine/models/ordered_map.h"
#include "engine/models/snapshot.h"

namespace korvane {

class CircuitIndex {
 public:
  explicit CircuitIndex(const Snapshot& snapshot);

  const std::vector<CompInstance>& comps() const { return *comps_; }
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
  // The wires (places in the wire list) behind each entry of wired(node), in its order.
  std::span<const int> wiresAt(int node) const;

  // The places of the components of one type, in list order.
  std::span<const int> ofType(std::string_view defId) const;

  // typeFlags of the component's type, read once per index rather than once per question.
  unsigned typeFlagsOf(int comp) const { return compFlags_[static_cast<std::size_t>(comp)]; }
  // The terminals of the component's terminal list, in its order, numbered on first need.
  // The span lasts until the next call that numbers terminals.
  std::span<const int> terminalNodes(int comp);
  // The component's terminal `tid`: found in its list without making the key text, else
  // numbered by key (a name the list lacks still has a key).
  int terminalNode(int comp, std::string_view tid);

 private:
  friend class CircuitIndexCache;
  int add(std::string&& key);

  const std::vector<CompInstance>* comps_;
  // Ids held, not viewed: a kept index outlives the id texts of the pass that built it.
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> compById_;
  // Keys stay put in a deque, so the map can view them.
  std::deque<std::string> keys_;
  std::unordered_map<std::string_view, int> nodeByKey_;
  std::vector<int> nodeComp_;
  std::vector<int> adjacencyStart_;  // covers the terminals numbered from the wires
  std::vector<int> adjacency_;
  std::vector<int> adjacencyWire_;  // the wire of each adjacency entry
  std::vector<unsigned> compFlags_;
  std::unordered_map<std::string, std::vector<int>, TextHash, std::equal_to<>> placesByType_;
  std::vector<int> termStart_;  // each component's first entry in termNodes_, or -1
  std::vector<int> termNodes_;
};

// Keeps one index between behaviour passes while the circuit keeps its shape. Terminals that
// a pass numbers on need stay numbered for the next passes; numbers are only identities to
// the searches, so their results are those of a fresh index. A copy starts empty: a kept
// index is grown by the passes that use it, so it is never shared.
class CircuitIndexCache {
 public:
  CircuitIndexCache() = default;
  CircuitIndexCache(const CircuitIndexCache&) {}
  CircuitIndexCache& operator=(const CircuitIndexCache&) {
    index_.reset();
    return *this;
  }

  // The kept index when `snapshot` has the shape it was built for, else a new one kept from
  // now on.
  std::shared_ptr<CircuitIndex> indexFor(const Snapshot& snapshot);
  // Indexes built so far (tests prove reuse with it).
  long long builds() const { return builds_; }

 private:
  std::shared_ptr<CircuitIndex> index_;
  CircuitShape shape_;
  long long builds_ = 0;
};

}  // namespace korvane
