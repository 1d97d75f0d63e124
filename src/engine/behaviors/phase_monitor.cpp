/*
 * Finds a phase terminal that has gone dead by comparing each terminal's liveness with the map the
 * caller keeps between passes. The wires are scanned once first, then the terminals are checked in
 * fixed order, ending at the first drop.
 */
#include "engine/behaviors/phase_monitor.h"

#include <array>
#include <string_view>

#include "engine/behaviors/device_readings.h"

namespace korvane {

namespace {

constexpr std::array<std::string_view, 6> kPhaseTerminals = {"L1", "L2", "L3", "T1", "T2", "T3"};

bool endAt(const WireEnd& end, std::string_view compId, std::string_view tid) {
  return end.id == compId && end.tid == tid;
}

// Which phase terminals have at least one wire, found in one pass over the wires.
std::array<bool, kPhaseTerminals.size()> wiredPhases(const CompInstance& comp,
                                                     const std::vector<WireData>& wires) {
  std::array<bool, kPhaseTerminals.size()> wired{};
  for (const WireData& w : wires) {
    for (std::size_t i = 0; i < kPhaseTerminals.size(); ++i) {
      if (endAt(w.from, comp.id, kPhaseTerminals[i]) || endAt(w.to, comp.id, kPhaseTerminals[i]))
        wired[i] = true;
    }
  }
  return wired;
}

}  // namespace

std::optional<std::string> detectPhaseDrop(const CompInstance& comp,
                                           const std::vector<WireData>& wires,
                                           const OrderedMap<NodeV>& nodeV, Json& liveness) {
  if (!liveness.is_object()) liveness = Json::object();
  const auto wired = wiredPhases(comp, wires);
  for (std::size_t i = 0; i < kPhaseTerminals.size(); ++i) {
    const std::string tid(kPhaseTerminals[i]);
    const NodeV* nv = nodeV.find(terminalKey(comp.id, tid));
    // A terminal without a wire counts as dead whatever the solve says, so removing its last wire
    // is a drop too.
    const bool live = wired[i] && isLive(nv);
    // A terminal must have been seen live once before it can drop, so an empty map reports nothing
    // on its first pass.
    if (isTrue(liveness, tid.c_str()) && !live) return tid;
    liveness[tid] = live;
  }
  return std::nullopt;
}

}  // namespace korvane
