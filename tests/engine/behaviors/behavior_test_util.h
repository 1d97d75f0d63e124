// Hand-built solve results and a one-behaviour runner for the behaviour tests.
#pragma once

#include <string>
#include <vector>

#include "engine/behaviors/behavior.h"
#include "support/circuit_builder.h"
#include "support/fake_clock.h"

namespace korvane::testing {

// A live terminal at `v` volts on the phase `label`.
inline NodeV liveAt(double v, std::string label = "L1") {
  NodeV n;
  n.v = v;
  n.label = std::move(label);
  return n;
}

// A terminal on the neutral return: 0 V with the neutral flag.
inline NodeV neutralReturn() {
  NodeV n;
  n.label = "N";
  n.neutral = true;
  return n;
}

// Runs one behaviour on the builder's circuit with a fresh or given delta.
inline StateDelta runBehavior(const Behavior& behavior, CircuitBuilder& circuit,
                              const SolveResult& result, StateDelta delta = {}) {
  FakeClock clock;
  TransientStore store;
  behavior.apply(circuit.snapshot(), result, delta, clock, store, 0.1);
  return delta;
}

// The faults of a pass as "<level> <message>", in the order reported.
inline std::vector<std::string> faultTexts(const StateDelta& delta) {
  std::vector<std::string> out;
  for (const SimFault& f : delta.faults) out.push_back(f.level + " " + f.message);
  return out;
}

}  // namespace korvane::testing
