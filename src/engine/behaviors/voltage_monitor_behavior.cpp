// The over/under-voltage relay and the phase-failure relay. Neither latches: every pass
// judges the present voltages and wiring afresh.
#include "engine/behaviors/voltage_monitor_behavior.h"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/behaviors/device_readings.h"
#include "engine/behaviors/downstream_search.h"
#include "engine/behaviors/phase_monitor.h"
#include "engine/mna_solver.h"
#include "engine/number_text.h"
#include "engine/trace/trace_types.h"

namespace korvane {

namespace {

struct SeqPair {
  std::string_view output;
  std::string_view motorTerminal;
};
// The expected order: T1 on U, T2 on V, T3 on W.
constexpr std::array<SeqPair, 3> kSequence = {{{"T1", "U"}, {"T2", "V"}, {"T3", "W"}}};

// Requests the state word and energized flag together when either differs.
void requestBoth(const CompInstance& c, StateDelta& delta, const char* state, bool energized) {
  // Both fields are written even if one already matches, so the pair moves as one; with both
  // matching the delta is not touched.
  if (c.state == state && c.energized == energized) return;
  delta.setState(c.id, state);
  delta.setEnergized(c.id, energized);
}

// The measured voltage as a whole number (halves away from zero), kept an integer where it
// fits one; an unreadable voltage reads 0.
Json measuredVolts(double v) {
  // Must come before the cast below, since converting NaN or infinity to an integer is undefined.
  if (!std::isfinite(v)) return 0;
  const double whole = roundTo(v, 0);
  // The bound lies just under 2^53 (about 9.007e15), where doubles still hold every whole number
  // exactly, and well inside long long. Larger values stay doubles.
  if (std::fabs(whole) < 9e15) return static_cast<long long>(whole);
  return whole;
}

// Whether the relay's outputs reach a three-phase motor on the wrong terminals. Judged
// from the wiring alone: the first wire at each output decides.
bool seqFault(const CompInstance& relay, const std::vector<WireData>& wires,
              const CompIndex& byId) {
  for (const SeqPair& pair : kSequence) {
    const WireData* found = nullptr;
    for (const WireData& w : wires) {
      if ((w.from.id == relay.id && w.from.tid == pair.output) ||
          (w.to.id == relay.id && w.to.tid == pair.output)) {
        found = &w;
        break;
      }
    }
    // An output without a wire proves nothing about the sequence, and neither does one whose wire
    // leads to something other than a three-phase motor. Only the component at the far end of that
    // one wire is looked at: T1 landing on V is a fault, while T1 leading to a device in between
    // is not judged.
    if (!found) continue;
    const WireEnd& far = found->from.id == relay.id ? found->to : found->from;
    const auto it = byId.find(far.id);
    if (it == byId.end() || !isThreePhaseMotorType(it->second->defId)) continue;
    if (far.tid != pair.motorTerminal) return true;
  }
  return false;
}

}  // namespace

// Compares the voltage at L with two setpoints and publishes the verdict as state, energized flag,
// status word and fault text. Here energized goes with the fault, the reverse of the phase-failure
// relay below.
void OvuvBehavior::apply(const Snapshot& snapshot, const SolveResult& result, StateDelta& delta,
                         const Clock&, TransientStore& store, double) const {
  for (CompInstance* monitor : componentsOfType(snapshot, delta, {"ovuv"})) {
    CompInstance& c = *monitor;
    const NodeV* atL = nodeAt(result, c, "L");
    const double v = atL ? atL->v : 0;
    // N only has to have a node in the result; its voltage is not read or subtracted. Zero or
    // negative volts at L count as no supply, so a dead line reads "off" and not as undervoltage.
    const bool supplied = v > 0 && nodeAt(result, c, "N") != nullptr;
    const double ovSet = propOr(c, "ovSet", 250);
    const double uvSet = propOr(c, "uvSet", 200);
    const bool over = v > ovSet;
    // Both limits are exclusive. With the defaults 250 and 200, 251 V is over, 199 V is under, and
    // 250 V and 200 V themselves are normal.
    const bool fault = supplied && (over || v < uvSet);

    requestBoth(c, delta, fault ? "fault" : "normal", fault);

    // Over is asked before the general fault, so if the setpoints are crossed and both tests hold,
    // the relay reports "ov"; the fault text chooses the same way.
    const char* status = !supplied ? "off" : over ? "ov" : fault ? "uv" : "ok";
    if (fault) {
      const std::string label = c.name.empty() ? "OV/UV Relay" : c.name;
      const std::string kind = over ? "OVERVOLTAGE" : "UNDERVOLTAGE";
      const std::string verb = over ? "exceeds" : "below";
      // The comparison used the unrounded voltage and the text rounds it, so 250.4 V against 250
      // is a fault that shows 250V on both sides.
      const double set = over ? ovSet : uvSet;
      delta.faults.push_back({c.id,
                              "\u26A1 " + label + ": " + kind + " \u2014 " + jsNum(roundTo(v, 0)) +
                                  "V " + verb + " setpoint (" + jsNum(roundTo(set, 0)) + "V)",
                              "err"});
    }
    // Published on every pass, fault or not, so an old reading does not linger. It goes to the
    // store and to the component's own properties, which is why this loop takes non-const
    // components.
    const Json measV = measuredVolts(v);
    store.set(c.id, "_ovuvStatus", status);
    store.set(c.id, "_measV", measV);
    putProp(c, "_ovuvStatus", status);
    putProp(c, "_measV", measV);
  }
}

void PhaseFailBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                              StateDelta& delta, const Clock&, TransientStore& store,
                              double) const {
  CompIndex byId;
  // The id index is built when the first relay turns up and shared by the rest; a circuit without
  // such relays does not pay for it.
  bool indexed = false;
  for (const CompInstance* relay : componentsOfType(snapshot, delta, {"phase_fail"})) {
    const CompInstance& c = *relay;
    if (!indexed) {
      byId = indexById(snapshot.comps);
      indexed = true;
    }
    // A reference into this relay's own scratch entry, so each relay works with its own record.
    Json& liveness = store.get(c.id)["_phLive"];
    const auto dropped = detectPhaseDrop(c, snapshot.wires, result.nodeV(), liveness);
    // A dropped phase outranks the wiring: the sequence is judged only when no drop was found, so
    // one finding is reported per relay.
    const bool wrongSequence = !dropped && seqFault(c, snapshot.wires, byId);
    const bool fault = dropped || wrongSequence;
    // Energized means healthy here: the relay is pulled in while all is well and falls out on a
    // fault.
    requestBoth(c, delta, fault ? "fault" : "normal", !fault);
    if (fault) {
      const char* finding = dropped ? "Phase failure detected" : "Wrong phase sequence";
      delta.faults.push_back(
          {c.id, c.name + ": " + finding + " \u2014 check wiring and Reset", "err"});
    }
  }
}

}  // namespace korvane
