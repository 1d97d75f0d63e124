#include "engine/behaviors/load_state_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void LoadStateBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                              TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void TowerLightBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                               TransientStore&, double) const {}

}  // namespace korvane
