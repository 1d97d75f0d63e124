#include "engine/behaviors/supply_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void PsuBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                        TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void AtsBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                        TransientStore&, double) const {}

}  // namespace korvane
