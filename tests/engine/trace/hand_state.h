// A TraceState filled by hand, so the late phases can be tested on exact inputs.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/trace/trace_phases.h"
#include "support/circuit_builder.h"

namespace korvane::trace {

class HandState {
 public:
  testing::CircuitBuilder b;

  // The state over the circuit built so far as the first phase leaves it.
  TraceState& state() {
    if (!state_) {
      snapshot_ = std::make_unique<Snapshot>(b.snapshot());
      state_ = std::make_unique<TraceState>(*snapshot_);
      setup(*state_);
    }
    return *state_;
  }

  NodeV& node(const std::string& key, double v, bool neutral = false) {
    return state().nodeV.set(key, NodeV{.v = v, .neutral = neutral});
  }
  void liveHops(std::initializer_list<std::pair<const char*, int>> hops) {
    for (const auto& [key, hop] : hops) state().setLiveHop(key, hop);
  }
  void neutralHops(std::initializer_list<std::pair<const char*, int>> hops) {
    for (const auto& [key, hop] : hops) state().setNeutralHop(key, hop);
  }
  WireEnergy& wire(const std::string& id) { return *state().wireEnergy.find(id); }
  void setWire(const std::string& id, WireEnergy rec) { state().wireEnergy.set(id, rec); }

 private:
  std::unique_ptr<Snapshot> snapshot_;
  std::unique_ptr<TraceState> state_;
};

inline WireEnergy live(double v = 220) { return WireEnergy{.live = true, .v = v}; }
inline WireEnergy ret() { return WireEnergy{.neutral = true}; }

}  // namespace korvane::trace
