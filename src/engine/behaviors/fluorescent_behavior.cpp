#include "engine/behaviors/fluorescent_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void FlStarterBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                              TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void FluoroBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                           TransientStore&, double) const {}

}  // namespace korvane
