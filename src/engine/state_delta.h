// The requests of one tick, shared by all behaviours, and the per-run scratch store.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/models/component.h"
#include "engine/models/ordered_map.h"
#include "engine/models/solve_result.h"

namespace korvane {

class CircuitIndex;
class CircuitIndexCache;
struct Snapshot;

struct StateDelta {
  OrderedMap<bool> changed;  // used as an ordered set of component ids
  OrderedMap<std::string> states;
  OrderedMap<bool> energized;
  std::vector<SimFault> faults;
  OrderedMap<double> breakerCurrents;

  void setState(std::string_view id, std::string state) {
    states.set(id, std::move(state));
    changed.set(id, true);
  }
  void setEnergized(std::string_view id, bool on) {
    energized.set(id, on);
    changed.set(id, true);
  }
  // A change that needs the second solve without a state or energized request.
  void markChanged(std::string_view id) { changed.set(id, true); }
  bool changedAny() const { return !changed.empty(); }

  // What a later behaviour sees: a pending request first, else the component's own value.
  const std::string& stateOf(const CompInstance& c) const {
    const std::string* s = states.find(c.id);
    return s ? *s : c.state;
  }
  bool energizedOf(const CompInstance& c) const {
    const bool* e = energized.find(c.id);
    return e ? *e : c.energized;
  }

  // The circuit numbered for the downstream searches: built on first need, then shared by
  // the later behaviours of the pass (they change no wiring).
  CircuitIndex& circuitIndex(const Snapshot& snapshot);
  // Takes that index from (and keeps it in) `cache`, which must outlive the pass.
  void keepCircuitIndexIn(CircuitIndexCache* cache) { indexCache_ = cache; }

 private:
  std::shared_ptr<CircuitIndex> circuit_;
  CircuitIndexCache* indexCache_ = nullptr;
};

// Per-component scratch maps that live for one run.
class TransientStore {
 public:
  // The component's scratch map (a JSON object), created empty on first use. The reference
  // stays valid until clear(), also while maps of other components are created.
  Json& get(std::string_view id) {
    if (std::unique_ptr<Json>* m = maps_.find(id)) return **m;
    return *maps_.set(id, std::make_unique<Json>(Json::object()));
  }
  void set(std::string_view id, const std::string& key, Json value) {
    get(id)[key] = std::move(value);
  }
  bool has(std::string_view id) const { return maps_.contains(id); }
  void clear() { maps_.clear(); }

 private:
  OrderedMap<std::unique_ptr<Json>> maps_;
};

}  // namespace korvane
