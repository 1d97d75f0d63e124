#include "engine/behaviors/sensor_trip_behavior.h"

namespace korvane {

// Not built yet: keeps its place in the ordered list.
void SensorTripBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                               TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void TempCtrlBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                             TransientStore&, double) const {}

// Not built yet: keeps its place in the ordered list.
void ThermostatBehavior::apply(const Snapshot&, const SolveResult&, StateDelta&, const Clock&,
                               TransientStore&, double) const {}

}  // namespace korvane
