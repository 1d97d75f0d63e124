#include "engine/tick_orchestrator.h"

#include <gtest/gtest.h>

#include "support/circuit_builder.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

TEST(BehaviorList, TwentyFourInTheirFixedOrder) {
  std::vector<std::string> names;
  for (const Behavior* b : behaviorList()) names.emplace_back(b->name());
  const std::vector<std::string> expected = {"CoilBehavior",          "SsrBehavior",
                                             "AutoRelayBehavior",     "OnDelayTimerBehavior",
                                             "OffDelayTimerBehavior", "CyclicTimerBehavior",
                                             "ImpulseTimerBehavior",  "TimeSwitchBehavior",
                                             "FaultSweepBehavior",    "BreakerOvercurrentBehavior",
                                             "OvuvBehavior",          "PhaseFailBehavior",
                                             "RcdBehavior",           "SensorTripBehavior",
                                             "TempCtrlBehavior",      "ThermostatBehavior",
                                             "EnergyMeterBehavior",   "PsuBehavior",
                                             "AtsBehavior",           "LoadStateBehavior",
                                             "TowerLightBehavior",    "FlStarterBehavior",
                                             "FluoroBehavior",        "ContAuxBehavior"};
  EXPECT_EQ(names, expected);
}

TEST(StateDelta, RequestsKeepFirstPlaceAndLaterValue) {
  StateDelta d;
  EXPECT_FALSE(d.changedAny());
  d.faults.push_back({"1", "x", "warn"});
  d.breakerCurrents.set("1", 3);
  EXPECT_FALSE(d.changedAny()) << "faults and currents never count as changes";
  d.setState("2", "on");
  d.setEnergized("3", true);
  d.setState("2", "trip");
  EXPECT_TRUE(d.changedAny());
  EXPECT_EQ(d.states.keys(), std::vector<std::string>{"2"});
  EXPECT_EQ(d.states.at("2"), "trip");
  EXPECT_EQ(d.changed.keys(), (std::vector<std::string>{"2", "3"}));
}

TEST(TransientStore, GetCreatesAndClearDrops) {
  TransientStore store;
  EXPECT_FALSE(store.has("1"));
  EXPECT_TRUE(store.get("1").empty());
  store.set("1", "elapsed", 0.5);
  EXPECT_EQ(store.get("1")["elapsed"], 0.5);
  store.clear();
  EXPECT_FALSE(store.has("1"));
}

TEST(WriteBack, StatesBeforeEnergizedAndLaterDuplicateWins) {
  testing::CircuitBuilder b;
  b.add("cont_std", "1");
  b.add("cont_std", "1");  // duplicate id: the later one takes the writes
  StateDelta d;
  d.setEnergized("1", true);
  d.setState("1", "on");
  d.setState("missing", "on");
  writeBack(b.snapshot(), d);
  EXPECT_FALSE(b.comps[0].energized);
  EXPECT_TRUE(b.comps[1].energized);
  EXPECT_EQ(b.comps[1].state, "on");
}

}  // namespace
}  // namespace korvane
