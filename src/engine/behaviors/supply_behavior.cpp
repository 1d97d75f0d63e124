/*
 * Turns power supplies and transfer switches over according to which of their input terminals are
 * live in the solve result. Both behaviours write state changes to the delta and keep small flags
 * per component in the transient store, so a pass can tell a fresh change from a lasting
 * condition. The transfer switch also reports its condition as faults on the passes where it has
 * something to say.
 */
#include "engine/behaviors/supply_behavior.h"

#include <string>

#include "engine/behaviors/device_readings.h"

namespace korvane {

namespace {

bool liveAt(const SolveResult& result, const CompInstance& c, std::string_view tid) {
  return isLive(nodeAt(result, c, tid));
}

// A source side of a transfer switch: "M_" for the main, "G_" for the generator.
bool sideHealthy(const SolveResult& result, const CompInstance& c, const std::string& side) {
  // The three-phase switch needs L1, L2 and L3 all live, so one lost phase fails the whole side;
  // its neutral is not looked at.
  if (c.defId == "ats3p") {
    for (const char* phase : {"L1", "L2", "L3"}) {
      if (!liveAt(result, c, side + phase)) return false;
    }
    return true;
  }
  // The single-phase switch needs both a return on N and a live L: a live conductor with no return
  // does not count as a supply.
  return isReturn(nodeAt(result, c, side + "N")) && liveAt(result, c, side + "L");
}

// The restore warning stands on the pass that switches back and on this many passes after it.
constexpr int kRestoreRepeats = 20;

}  // namespace

void PsuBehavior::apply(const Snapshot& snapshot, const SolveResult& result, StateDelta& delta,
                        const Clock&, TransientStore& store, double) const {
  for (const CompInstance* psu : componentsOfType(snapshot, delta, {"psu"})) {
    const CompInstance& c = *psu;
    const bool ac = liveAt(result, c, "L");
    Json& scratch = store.get(c.id);
    const auto had = scratch.find("_psuHadAC");
    // Acts on a change of the input only. While L stays as remembered the state is left alone, so
    // a state set some other way between changes survives. The first pass has nothing remembered
    // and goes on.
    if (had != scratch.end() && had->is_boolean() && had->get<bool>() == ac) continue;
    scratch["_psuHadAC"] = ac;
    // Only the opposite word is replaced; a supply in a state other than "on" or "off" keeps it.
    if (ac && c.state == "off") delta.setState(c.id, "on");
    if (!ac && c.state == "on") delta.setState(c.id, "off");
  }
}

void AtsBehavior::apply(const Snapshot& snapshot, const SolveResult& result, StateDelta& delta,
                        const Clock&, TransientStore& store, double) const {
  for (const CompInstance* ats : componentsOfType(snapshot, delta, {"ats3p", "ats1p"})) {
    const CompInstance& c = *ats;
    const bool main = sideHealthy(result, c, "M_");
    const bool gen = sideHealthy(result, c, "G_");
    Json& scratch = store.get(c.id);
    const std::string restored =
        "\u2713 " + c.name + ": Main supply restored \u2014 switched back to Main";

    // The order of the branches matters. With both sides dead the switch stays where it is, and
    // the branches below may take a missing main to mean a healthy generator.
    if (!main && !gen) {
      delta.faults.push_back({c.id, "\u25CB " + c.name + ": No supply connected", "warn"});
    } else if (!main && gen && c.state != "gen") {
      delta.setState(c.id, "gen");
      // Records that the behaviour itself made the transfer. Without this flag a switch standing
      // on "gen" is not returned when the main comes back.
      scratch["_autoSwitched"] = true;
      delta.faults.push_back(
          {c.id,
           "\u26A1 " + c.name + ": Main supply failed \u2014 automatically switched to Generator",
           "err"});
    } else if (main && c.state == "gen" && isTrue(scratch, "_autoSwitched") &&
               !isTrue(scratch, "_manualGen")) {
      delta.setState(c.id, "main");
      scratch["_autoSwitched"] = false;
      // The warning shows on this pass and on 20 later ones, 21 in all, as the last branch counts
      // 20 down to 0. A pass that takes another branch leaves the count as it is.
      scratch["_restoredTicks"] = kRestoreRepeats;
      delta.faults.push_back({c.id, restored, "warn"});
    } else if (c.state == "gen" && !main) {
      delta.faults.push_back(
          {c.id, "\u26A1 " + c.name + ": Running on Generator \u2014 main supply is down", "err"});
    } else {
      const auto it = scratch.find("_restoredTicks");
      const long long left = it != scratch.end() && it->is_number() ? it->get<long long>() : 0;
      if (left > 0) {
        scratch["_restoredTicks"] = left - 1;
        delta.faults.push_back({c.id, restored, "warn"});
      }
    }
  }
}

}  // namespace korvane
