#include "engine/behaviors/cyclic_timer_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void CyclicTimerBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                                TransientStore&, double) const {}

}  // namespace korvane
