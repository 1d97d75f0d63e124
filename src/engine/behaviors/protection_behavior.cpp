#include "engine/behaviors/protection_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void FaultSweepBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                               TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void BreakerOvercurrentBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&,
                                       const Clock&, TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void RcdBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                        TransientStore&, double) const {}

}  // namespace korvane
