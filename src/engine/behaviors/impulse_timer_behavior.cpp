#include "engine/behaviors/impulse_timer_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void ImpulseTimerBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                                 TransientStore&, double) const {}

}  // namespace korvane
