#include "engine/behaviors/coil_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void CoilBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                         TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void SsrBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                        TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void AutoRelayBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                              TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void ContAuxBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                            TransientStore&, double) const {}

}  // namespace korvane
