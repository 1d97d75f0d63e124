#include "engine/behaviors/voltage_monitor_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void OvuvBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                         TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void PhaseFailBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                              TransientStore&, double) const {}

}  // namespace korvane
