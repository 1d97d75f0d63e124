#include "engine/behaviors/cyclic_timer_behavior.h"

#include <algorithm>

#include "engine/behaviors/device_readings.h"
#include "engine/mna_solver.h"

namespace korvane {

namespace {

constexpr double kDefaultOnS = 5;
constexpr double kDefaultOffS = 3;
constexpr double kShortestPhaseS = 0.1;

constexpr const char* kPrevS1 = "_prevS1";
constexpr const char* kRunning = "_cycRunning";
constexpr const char* kPhase = "_cycPhase";
constexpr const char* kRemain = "_cycRemain";

double phaseLength(const CompInstance& comp, const char* key, double fallback) {
  return std::max(propOr(comp, key, fallback), kShortestPhaseS);
}

void enterPhase(Json& scratch, bool onPhase, double length) {
  scratch[kPhase] = onPhase ? "on" : "off";
  scratch[kRemain] = length;
}

// Runs the present phase down by one step; returns the output. The time left over in an
// ending phase is not carried into the next one.
bool advanceCycle(Json& scratch, double onS, double offS, double dt) {
  const bool onPhase = textAt(scratch, kPhase).value_or("on") != "off";
  const double length = onPhase ? onS : offS;
  double remain = numberAt(scratch, kRemain).value_or(0);
  if (!(remain > 0)) remain = length;
  remain -= dt;
  if (remain > 0) {
    scratch[kRemain] = remain;
    return onPhase;
  }
  enterPhase(scratch, !onPhase, onPhase ? offS : onS);
  return !onPhase;
}

// Plain copies: a value the cycle has not written yet shows as none.
void copyToDisplay(CompInstance& comp, const Json& scratch) {
  for (const char* key : {kRunning, kPhase, kRemain}) {
    const Json* value = member(scratch, key);
    putProp(comp, key, value ? *value : Json());
  }
}

void applyCyclic(CompInstance& comp, const SolveResult& result, StateDelta& delta,
                 TransientStore& store, double dt) {
  Json& scratch = store.get(comp.id);
  bool output = false;
  if (isCoilSupplied(nodeAt(result, comp, "A1"), nodeAt(result, comp, "A2"))) {
    const double onS = phaseLength(comp, "tonS", kDefaultOnS);
    const double offS = phaseLength(comp, "toffS", kDefaultOffS);
    const bool s1WasLive = isTrue(scratch, kPrevS1);
    const bool s1Live = isLive(nodeAt(result, comp, "S1"));
    scratch[kPrevS1] = s1Live;
    // A pulse starts the cycle, and restarts it from a full on phase while it runs.
    if (s1Live && !s1WasLive) {
      scratch[kRunning] = true;
      enterPhase(scratch, true, onS);
    }
    if (isTrue(scratch, kRunning)) output = advanceCycle(scratch, onS, offS, dt);
  } else {
    scratch[kRunning] = false;
    scratch[kPhase] = nullptr;
    scratch[kRemain] = 0.0;
    scratch[kPrevS1] = false;
  }
  copyToDisplay(comp, scratch);
  requestPulledIn(delta, comp, output);
}

}  // namespace

void CyclicTimerBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                                StateDelta& delta, const Clock&, TransientStore& store,
                                double dt) const {
  for (CompInstance* c : componentsOfType(snapshot, delta, {"timer_cyc"})) {
    applyCyclic(*c, result, delta, store, dt);
  }
}

}  // namespace korvane
