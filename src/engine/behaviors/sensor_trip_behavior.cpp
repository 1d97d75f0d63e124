// Sensors switch on the process values the user sets on them, whether powered or not.
#include "engine/behaviors/sensor_trip_behavior.h"

#include "engine/behaviors/behavior_reading.h"
#include "engine/mna_solver.h"

namespace korvane {

namespace {

// One row ties a component type to the two properties compared for it, with the value each takes
// when the component does not set it.
struct SensorRule {
  std::string_view type;
  const char* valueKey;
  double valueDefault;
  const char* setpointKey;
  double setpointDefault;
  bool tripsBelow;  // the float switch trips when the level falls below its setpoint
};

// With nothing set, value 0 meets setpoint 50: the first four rows read normal, while the float
// row, tripping below, reads tripped. At exactly 50 this turns round, because the upward test
// includes the setpoint and the downward one does not.
constexpr SensorRule kSensorRules[] = {
    {"pressure", "psi", 0, "setpsi", 50, false},
    {"level_no", "level", 0, "setpoint", 50, false},
    {"level_nc", "level", 0, "setpoint", 50, false},
    {"float_nc", "level", 0, "setpoint", 50, false},
    {"float", "level", 0, "setpoint", 50, true},
};

const SensorRule* sensorRule(std::string_view type) {
  for (const SensorRule& r : kSensorRules) {
    if (r.type == type) return &r;
  }
  // Null marks a component that is not a sensor; the caller passes over it. Other results point
  // into the constant table and stay valid.
  return nullptr;
}

}  // namespace

void SensorTripBehavior::apply(const Snapshot& snapshot, const SolveResult&, StateDelta& delta,
                               const Clock&, TransientStore&, double) const {
  for (const CompInstance& c : snapshot.comps) {
    const SensorRule* rule = sensorRule(c.defId);
    if (!rule) continue;
    const double value = propOr(c, rule->valueKey, rule->valueDefault);
    const double setpoint = propOr(c, rule->setpointKey, rule->setpointDefault);
    const bool tripped = rule->tripsBelow ? value < setpoint : value >= setpoint;
    requestState(delta, c, tripped ? "tripped" : "normal");
  }
}

// A single threshold without a band: the defaults 20 and 30 give off, and a temperature equal to
// the setpoint already gives on.
void TempCtrlBehavior::apply(const Snapshot& snapshot, const SolveResult&, StateDelta& delta,
                             const Clock&, TransientStore&, double) const {
  for (const CompInstance* c : componentsOfType(snapshot, delta, {"temp_ctrl"})) {
    const bool on = propOr(*c, "temp", 20) >= propOr(*c, "setpoint", 30);
    requestState(delta, *c, on ? "on" : "off");
  }
}

void ThermostatBehavior::apply(const Snapshot& snapshot, const SolveResult&, StateDelta& delta,
                               const Clock&, TransientStore&, double) const {
  for (const CompInstance* thermostat : componentsOfType(snapshot, delta, {"thermostat"})) {
    const CompInstance& c = *thermostat;
    const double temp = propOr(c, "temp", 22);
    const double setpoint = propOr(c, "setpoint", 25);
    // Inside the hysteresis band the thermostat keeps whatever it was.
    if (temp >= setpoint + propOr(c, "hysteresis", 1)) {
      requestState(delta, c, "on");
    } else if (temp < setpoint) {
      requestState(delta, c, "normal");
    }
  }
}

}  // namespace korvane
