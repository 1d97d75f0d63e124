/*
 * Checks the sensor behaviours that compare a reading with a setpoint and request a new state.
 * Each test is a table run through expectCases, which builds one component, gives it properties
 * and a present state, and runs the behaviour once on an empty solve result, so the outcome rests
 * on those inputs alone. The tables cover both sides of each threshold, default values, and the
 * rule that a state already reached is not requested again.
 */
#include "engine/behaviors/sensor_trip_behavior.h"

#include <gtest/gtest.h>

#include "behavior_test_util.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;
using testing::runBehavior;

// One sensor, its present state and the request expected from a single pass.
struct SensorCase {
  const char* type;
  Json props;  // replaces the catalogue's properties; an absent key takes the default
  const char* present;
  const char* wanted;  // nullptr: no request
};

void expectCases(const Behavior& behavior, std::initializer_list<SensorCase> cases) {
  for (const SensorCase& tc : cases) {
    SCOPED_TRACE(std::string(tc.type) + " " + tc.props.dump() + " from " + tc.present);
    CircuitBuilder b;
    CompInstance& c = b.add(tc.type, "s");
    // Replaces the whole property set, so a key left out of a row is really absent and the
    // behaviour's own default applies.
    c.props = tc.props;
    c.state = tc.present;
    const StateDelta d = runBehavior(behavior, b, SolveResult());
    if (tc.wanted) {
      ASSERT_TRUE(d.states.contains("s"));
      EXPECT_EQ(d.states.at("s"), tc.wanted);
      EXPECT_TRUE(d.changed.contains("s"));
    } else {
      EXPECT_FALSE(d.changedAny());
    }
    // Sensors switch through their state; the energized flags must stay untouched in every row.
    EXPECT_TRUE(d.energized.empty());
  }
}

TEST(SensorTripBehavior, PressureLevelAndFloatThresholds) {
  // Pressure and level types trip at or above the setpoint, float below it, so 50 against 50 trips
  // a level_no but rests a float. The level_nc and float_nc rows trip at 70 against 50, like
  // level_no. A pressure setpoint of 0 takes the default, and "55 psi" is read as 55.
  expectCases(SensorTripBehavior(),
              {
                  {"pressure", {{"psi", 50}, {"setpsi", 50}}, "normal", "tripped"},
                  {"pressure", {{"psi", 49.9}, {"setpsi", 50}}, "tripped", "normal"},
                  {"pressure", {{"psi", 50}, {"setpsi", 0}}, "normal", "tripped"},
                  {"pressure", {{"psi", "55 psi"}, {"setpsi", "60"}}, "tripped", "normal"},
                  {"float", {{"level", 30}, {"setpoint", 50}}, "normal", "tripped"},
                  {"float", {{"level", 50}, {"setpoint", 50}}, "tripped", "normal"},
                  {"level_no", {{"level", 30}, {"setpoint", 50}}, "tripped", "normal"},
                  {"level_no", {{"level", 50}, {"setpoint", 50}}, "normal", "tripped"},
                  {"level_nc", {{"level", 70}, {"setpoint", 50}}, "normal", "tripped"},
                  {"float_nc", {{"level", 70}, {"setpoint", 50}}, "normal", "tripped"},
                  // Without a level, it reads 0: a level switch rests, a float switch trips.
                  {"level_no", Json::object(), "normal", nullptr},
                  {"float", Json::object(), "normal", "tripped"},
                  // Already in the wanted state: nothing forces a re-solve.
                  {"pressure", {{"psi", 80}}, "tripped", nullptr},
              });
}

TEST(TempCtrlBehavior, SwitchesOnAtTheSetpoint) {
  // The third and fourth rows belong together: a temperature of 0 is read as 20, which is below 30
  // but reaches a setpoint of 20.
  expectCases(TempCtrlBehavior(),
              {
                  {"temp_ctrl", {{"temp", 30}, {"setpoint", 30}}, "normal", "on"},
                  {"temp_ctrl", {{"temp", 29.9}, {"setpoint", 30}}, "on", "off"},
                  {"temp_ctrl", {{"temp", 0}, {"setpoint", 30}}, "on", "off"},  // 0 reads 20
                  {"temp_ctrl", {{"temp", 0}, {"setpoint", 20}}, "off", "on"},
                  {"temp_ctrl", {{"temp", 25}}, "off", nullptr},
              });
}

TEST(ThermostatBehavior, KeepsItsStateInsideTheHysteresisBand) {
  // The band runs from 25 up to 26: it switches on at 25 + 1 and goes back to "normal" only below
  // 25. At 25.5 both states stay, so the previous state decides.
  const auto at = [](double t) { return Json{{"temp", t}, {"setpoint", 25}, {"hysteresis", 1}}; };
  expectCases(ThermostatBehavior(), {
                                        {"thermostat", at(26), "normal", "on"},
                                        {"thermostat", at(25), "on", nullptr},
                                        {"thermostat", at(25), "normal", nullptr},
                                        {"thermostat", at(25.5), "on", nullptr},
                                        {"thermostat", at(25.5), "normal", nullptr},
                                        {"thermostat", at(24.9), "on", "normal"},
                                        {"thermostat", at(24.9), "normal", nullptr},
                                        // Defaults: 22 below 25, hysteresis 1.
                                        {"thermostat", Json::object(), "on", "normal"},
                                        {"thermostat", {{"temp", 25.9}}, "normal", nullptr},
                                        {"thermostat", {{"temp", 26}}, "normal", "on"},
                                    });
}

}  // namespace
}  // namespace korvane
