// Runs device behaviours on hand-set terminal voltages, pass after pass, on one transient
// store, writing each pass's requests back as a tick does.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "behavior_test_util.h"
#include "engine/behaviors/behavior.h"
#include "engine/models/component.h"
#include "engine/tick_orchestrator.h"
#include "support/circuit_builder.h"
#include "support/fake_clock.h"

namespace korvane::testing {

class BehaviorFixture {
 public:
  explicit BehaviorFixture(std::initializer_list<const Behavior*> behaviors)
      : behaviors_(behaviors) {}

  // Terminal voltages of the next passes, by "id:tid".
  void live(std::string_view key, double volts = 230) { nodes_.set(key, liveAt(volts)); }
  void neutral(std::string_view key) { nodes_.set(key, neutralReturn()); }
  // Reached by the solve at 0 V but not on the neutral (a return without its flag).
  void zeroVolts(std::string_view key) { nodes_.set(key, NodeV{.v = 0}); }
  void dead(std::string_view key) { nodes_.erase(key); }
  // The current a load draws in the next passes (its power record), by component id.
  void amps(std::string_view id, double a) { power_.set(id, CompPower{.amps = a}); }

  // One pass of every behaviour on the present voltages; the requests are written back.
  StateDelta pass(double dt = 0.1) {
    const SolveResult result(SolveResultFields{.nodeV = nodes_, .compPower = power_});
    StateDelta delta;
    for (const Behavior* b : behaviors_)
      b->apply(circuit.snapshot(), result, delta, clock, store, dt);
    writeBack(circuit.snapshot(), delta);
    ++passes_;
    return delta;
  }

  // Runs timed passes until `done` holds after one; returns how many ran (0 when it never
  // held within `limit`).
  int passesUntil(const std::function<bool()>& done, int limit = 1000) {
    for (int n = 1; n <= limit; ++n) {
      pass();
      if (done()) return n;
    }
    return 0;
  }

  // The energized flag after each of `n` timed passes.
  std::vector<bool> outputs(std::string_view id, int n) {
    std::vector<bool> out;
    for (int i = 0; i < n; ++i) {
      pass();
      out.push_back(circuit.comp(id).energized);
    }
    return out;
  }

  CompInstance& comp(std::string_view id) { return circuit.comp(id); }
  // A property's value; null when absent.
  Json prop(std::string_view id, const char* key) {
    const Json& props = comp(id).props;
    const auto it = props.find(key);
    return it == props.end() ? Json() : *it;
  }
  Json& scratch(std::string_view id) { return store.get(id); }
  int passes() const { return passes_; }

  CircuitBuilder circuit;
  TransientStore store;
  FakeClock clock;

 private:
  BehaviorList behaviors_;
  OrderedMap<NodeV> nodes_;
  OrderedMap<CompPower> power_;
  int passes_ = 0;
};

}  // namespace korvane::testing
