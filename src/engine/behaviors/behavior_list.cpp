/*
 * Builds the one shared list of device behaviours, each a single constant object, and hands out a
 * reference to it. Because behaviours hold no fields, the same objects can serve any circuit; what
 * changes between ticks is passed to apply.
 */
#include "engine/behaviors/behavior.h"
#include "engine/behaviors/coil_behavior.h"
#include "engine/behaviors/cyclic_timer_behavior.h"
#include "engine/behaviors/delay_timer_behavior.h"
#include "engine/behaviors/energy_meter_behavior.h"
#include "engine/behaviors/fluoro_behavior.h"
#include "engine/behaviors/impulse_timer_behavior.h"
#include "engine/behaviors/load_state_behavior.h"
#include "engine/behaviors/protection_behavior.h"
#include "engine/behaviors/sensor_trip_behavior.h"
#include "engine/behaviors/supply_behavior.h"
#include "engine/behaviors/time_switch_behavior.h"
#include "engine/behaviors/voltage_monitor_behavior.h"

namespace korvane {

// The objects and the list are created on the first call, and later calls return the same vector.
const std::vector<const Behavior*>& behaviorList() {
  // The list stores plain pointers to these objects, so they are static as well and outlive the
  // call. A new behaviour needs both an object here and an entry below.
  static const CoilBehavior kCoilBehavior;
  static const SsrBehavior kSsrBehavior;
  static const AutoRelayBehavior kAutoRelayBehavior;
  static const OnDelayTimerBehavior kOnDelayTimerBehavior;
  static const OffDelayTimerBehavior kOffDelayTimerBehavior;
  static const CyclicTimerBehavior kCyclicTimerBehavior;
  static const ImpulseTimerBehavior kImpulseTimerBehavior;
  static const TimeSwitchBehavior kTimeSwitchBehavior;
  static const FaultSweepBehavior kFaultSweepBehavior;
  static const BreakerOvercurrentBehavior kBreakerOvercurrentBehavior;
  static const OvuvBehavior kOvuvBehavior;
  static const PhaseFailBehavior kPhaseFailBehavior;
  static const RcdBehavior kRcdBehavior;
  static const SensorTripBehavior kSensorTripBehavior;
  static const TempCtrlBehavior kTempCtrlBehavior;
  static const ThermostatBehavior kThermostatBehavior;
  static const EnergyMeterBehavior kEnergyMeterBehavior;
  static const PsuBehavior kPsuBehavior;
  static const AtsBehavior kAtsBehavior;
  static const LoadStateBehavior kLoadStateBehavior;
  static const TowerLightBehavior kTowerLightBehavior;
  static const FlStarterBehavior kFlStarterBehavior;
  static const FluoroBehavior kFluoroBehavior;
  static const ContAuxBehavior kContAuxBehavior;
  // Position matters to a caller that walks the list in order: ContAuxBehavior reads the pull-in
  // requests CoilBehavior has already put in the delta. Placed before it, an auxiliary block would
  // see the contactor's old flag and follow one pass late.
  static const std::vector<const Behavior*> kList = {
      &kCoilBehavior,          &kSsrBehavior,
      &kAutoRelayBehavior,     &kOnDelayTimerBehavior,
      &kOffDelayTimerBehavior, &kCyclicTimerBehavior,
      &kImpulseTimerBehavior,  &kTimeSwitchBehavior,
      &kFaultSweepBehavior,    &kBreakerOvercurrentBehavior,
      &kOvuvBehavior,          &kPhaseFailBehavior,
      &kRcdBehavior,           &kSensorTripBehavior,
      &kTempCtrlBehavior,      &kThermostatBehavior,
      &kEnergyMeterBehavior,   &kPsuBehavior,
      &kAtsBehavior,           &kLoadStateBehavior,
      &kTowerLightBehavior,    &kFlStarterBehavior,
      &kFluoroBehavior,        &kContAuxBehavior,
  };
  return kList;
}

}  // namespace korvane
