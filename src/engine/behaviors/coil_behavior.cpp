// Coil-operated devices: contactors and relays, solid-state and automotive relays, and the
// auxiliary contact blocks clipped beside a contactor.
#include "engine/behaviors/coil_behavior.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/behaviors/device_readings.h"
#include "engine/mna_solver.h"
#include "engine/number_text.h"

namespace korvane {

namespace {

constexpr std::string_view kCoilTypes[] = {"cont_std", "cont_1no", "cont_1nc",
                                           "relay_ac", "relay_dc", "floatless"};
constexpr std::string_view kContactorTypes[] = {"cont_std", "cont_1no", "cont_1nc"};
constexpr std::string_view kSsrTypes[] = {"ssr_ac", "ssr_dc"};
constexpr std::string_view kAutoRelayTypes[] = {"auto_rel"};

constexpr double kDefaultCoilVolts = 220;
constexpr double kCoilTolerance = 0.15;  // of the rated voltage
constexpr double kAuxSnapGap = 6;        // world units between contactor and block

// Plus live, and minus present at 0 V, on a return, or simply lower than plus.
bool controlInputOn(const NodeV* plus, const NodeV* minus) {
  if (!isLive(plus) || !minus) return false;
  return minus->v == 0 || minus->neutral || minus->v < plus->v;
}

void applyControlInputs(const Snapshot& snapshot, const SolveResult& result, StateDelta& delta,
                        std::span<const std::string_view> types, std::string_view plusTid,
                        std::string_view minusTid) {
  for (const CompInstance& c : snapshot.comps) {
    if (!isOneOf(c.defId, types)) continue;
    requestPulledIn(delta, c,
                    controlInputOn(nodeAt(result, c, plusTid), nodeAt(result, c, minusTid)));
  }
}

void checkCoilVoltage(const CompInstance& c, double applied, StateDelta& delta) {
  const double rated = propOr(c, "coilV", kDefaultCoilVolts);
  if (std::fabs(applied - rated) <= rated * kCoilTolerance) return;
  delta.faults.push_back({c.id,
                          c.name + " coil: " + jsNum(roundTo(applied, 0)) + "V applied, rated " +
                              jsNum(roundTo(rated, 0)) + "V",
                          "warn"});
}

// The block sits directly right of the contactor and the two boxes overlap vertically.
bool besideContactor(const CompInstance& block, const CompInstance& cont) {
  return std::fabs(block.x - (cont.x + cont.w)) <= kAuxSnapGap && block.y < cont.y + cont.h &&
         cont.y < block.y + block.h;
}

}  // namespace

void CoilBehavior::apply(const Snapshot& snapshot, const SolveResult& result, StateDelta& delta,
                         const Clock&, TransientStore&, double) const {
  for (const CompInstance& c : snapshot.comps) {
    if (!isOneOf(c.defId, kCoilTypes)) continue;
    const NodeV* a1 = nodeAt(result, c, "A1");
    const NodeV* a2 = nodeAt(result, c, "A2");
    const bool pulledIn = isCoilSupplied(a1, a2);
    requestPulledIn(delta, c, pulledIn);
    if (pulledIn && c.defId.starts_with("cont")) {
      checkCoilVoltage(c, isLive(a1) ? a1->v : a2->v, delta);
    }
  }
}

void SsrBehavior::apply(const Snapshot& snapshot, const SolveResult& result, StateDelta& delta,
                        const Clock&, TransientStore&, double) const {
  applyControlInputs(snapshot, result, delta, kSsrTypes, "IN+", "IN-");
}

void AutoRelayBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                              StateDelta& delta, const Clock&, TransientStore&, double) const {
  applyControlInputs(snapshot, result, delta, kAutoRelayTypes, "86", "85");
}

void ContAuxBehavior::apply(const Snapshot& snapshot, const SolveResult&, StateDelta& delta,
                            const Clock&, TransientStore&, double) const {
  std::vector<const CompInstance*> pulledIn;
  bool anyBlock = false;
  for (const CompInstance& c : snapshot.comps) {
    anyBlock = anyBlock || c.defId == "cont_aux";
    // A request made earlier in this pass counts before the contactor's own flag, so a
    // block follows its contactor within the same tick.
    if (isOneOf(c.defId, kContactorTypes) && delta.energizedOf(c)) pulledIn.push_back(&c);
  }
  if (!anyBlock) return;
  for (const CompInstance& block : snapshot.comps) {
    if (block.defId != "cont_aux") continue;
    const bool operated = std::ranges::any_of(
        pulledIn, [&](const CompInstance* cont) { return besideContactor(block, *cont); });
    requestPulledIn(delta, block, operated);
  }
}

}  // namespace korvane
