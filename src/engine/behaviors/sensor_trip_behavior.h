/*
 * Declares the sensor, temperature controller and thermostat behaviours, which their apply methods
 * implement.
 */
#pragma once

#include "engine/behaviors/behavior.h"

namespace korvane {

KORVANE_BEHAVIOR(SensorTripBehavior);
KORVANE_BEHAVIOR(TempCtrlBehavior);
KORVANE_BEHAVIOR(ThermostatBehavior);

}  // namespace korvane
