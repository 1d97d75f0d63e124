#include "engine/behaviors/energy_meter_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void EnergyMeterBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                                TransientStore&, double) const {}

}  // namespace korvane
