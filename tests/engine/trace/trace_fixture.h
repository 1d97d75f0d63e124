// Runs the first phases of the power trace on a test circuit, so a test can look at the
// working state exactly as a phase left it.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

#include "engine/trace/trace_phases.h"
#include "support/circuit_builder.h"

namespace korvane::testing {

// The phase voltage of a 380 V three-phase supply, before any rounding.
inline const double kPhase380 = 380 / std::numbers::sqrt3;

class TraceRun {
 public:
  // Runs phases 1 to `lastPhase` (at most 9).
  TraceRun(CircuitBuilder& b, int lastPhase) : snapshot_(b.snapshot()), s(snapshot_) {
    using Phase = void (*)(trace::TraceState&);
    static constexpr std::array<Phase, 9> kPhases = {
        trace::setup,      trace::seedSources,  trace::neutralSearch,
        trace::liveSearch, trace::drives,       trace::sensorOutputs,
        trace::plcInputs,  trace::transformers, trace::choppers};
    for (int i = 0; i < lastPhase && i < static_cast<int>(kPhases.size()); ++i) kPhases[i](s);
  }
  TraceRun(const TraceRun&) = delete;
  TraceRun& operator=(const TraceRun&) = delete;

  const NodeV* node(std::string_view key) const { return s.nodeV.find(key); }
  const WireEnergy& wire(std::string_view id) const { return s.wireEnergy.at(id); }
  std::optional<int> liveHop(std::string_view key) const { return hop(s.liveHops, key); }
  std::optional<int> neutralHop(std::string_view key) const { return hop(s.neutralHops, key); }
  std::vector<std::string> texts(const std::vector<trace::KeyId>& keys) const {
    std::vector<std::string> out;
    for (trace::KeyId k : keys) out.push_back(s.text(k));
    return out;
  }

 private:
  std::optional<int> hop(const std::vector<int>& hops, std::string_view text) const {
    const trace::KeyId k = s.key(text);
    if (k == trace::kNoKey || hops[k] == trace::kUnsetHop) return std::nullopt;
    return hops[k];
  }

  Snapshot snapshot_;

 public:
  trace::TraceState s;
};

}  // namespace korvane::testing
