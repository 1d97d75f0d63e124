#include "engine/behaviors/delay_timer_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void OnDelayTimerBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                                 TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void OffDelayTimerBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                                  TransientStore&, double) const {}

}  // namespace korvane
