#include "engine/behaviors/time_switch_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void TimeSwitchBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                               TransientStore&, double) const {}

}  // namespace korvane
