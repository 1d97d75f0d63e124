// A TraceState filled by hand, so the late phases can be tested on exact inputs.
#pragma once

#include <memory>
#include <string>

#include "engine/trace/trace_phases.h"
#include "support/circuit_builder.h"

namespace korvane::trace {

class HandState {
 public:
  testing::CircuitBuilder b;

  // The state over the circuit built so far: component index, wire graph and one
  // empty record per wire, as the first phase leaves them.
  TraceState& state() {
    if (!state_) {
      snapshot_ = std::make_unique<Snapshot>(b.snapshot());
      state_ = std::make_unique<TraceState>(*snapshot_);
      for (CompInstance& c : b.comps) state_->compIndex[c.id] = &c;
      state_->graph = buildGraph(b.wires);
      for (const WireData& w : b.wires) state_->wireEnergy.set(w.id, WireEnergy{});
    }
    return *state_;
  }

  NodeV& node(const std::string& key, double v, bool neutral = false) {
    return state().nodeV.set(key, NodeV{.v = v, .neutral = neutral});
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
