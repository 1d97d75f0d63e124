/*
 * Toggles a timer_imp device on each rising edge of S1 while its coil is supplied. The previous S1
 * level is kept in the transient store between passes, and losing the supply drops the output.
 */
#include "engine/behaviors/impulse_timer_behavior.h"

#include "engine/behaviors/device_readings.h"

namespace korvane {

namespace {

constexpr const char* kPrevS1 = "_impPrevS1";

void applyImpulse(const CompInstance& comp, const SolveResult& result, StateDelta& delta,
                  TransientStore& store) {
  Json& scratch = store.get(comp.id);
  bool output = false;
  if (isCoilSupplied(nodeAt(result, comp, "A1"), nodeAt(result, comp, "A2"))) {
    const bool s1WasLive = isTrue(scratch, kPrevS1);
    const bool s1Live = isLive(nodeAt(result, comp, "S1"));
    scratch[kPrevS1] = s1Live;
    // With the output off, S1 going live requests on; while S1 stays live the next passes see no
    // edge and keep the present state.
    output = (s1Live && !s1WasLive) ? !comp.energized : comp.energized;
  } else {
    // Forgetting the input means an S1 held live when the supply returns counts as a pulse.
    scratch[kPrevS1] = false;
  }
  requestPulledIn(delta, comp, output);
}

}  // namespace

void ImpulseTimerBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                                 StateDelta& delta, const Clock&, TransientStore& store,
                                 double) const {
  for (const CompInstance* c : componentsOfType(snapshot, delta, {"timer_imp"})) {
    applyImpulse(*c, result, delta, store);
  }
}

}  // namespace korvane
