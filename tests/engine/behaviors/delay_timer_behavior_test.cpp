#include "engine/behaviors/delay_timer_behavior.h"

#include <gtest/gtest.h>

#include "behavior_fixture.h"

namespace korvane {
namespace {

const OnDelayTimerBehavior kOnDelay;
const OffDelayTimerBehavior kOffDelay;

// One delay timer "t" fed on A1 / A2 with its trigger dead.
class DelayTimerTest : public ::testing::Test {
 protected:
  void make(const char* defId, Json timeS = 5) {
    fx.circuit.add(defId, "t").props["timeS"] = std::move(timeS);
    supply();
    fx.zeroVolts("t:TR");
  }
  void supply() {
    fx.live("t:A1");
    fx.neutral("t:A2");
  }
  bool on() { return fx.comp("t").energized; }
  int passesUntilOn() {
    return fx.passesUntil([&] { return on(); });
  }
  int passesUntilOff() {
    return fx.passesUntil([&] { return !on(); });
  }

  testing::BehaviorFixture fx{&kOnDelay, &kOffDelay};
};

// The countdown sums 0.1 per timed tick; the start tick already adds one step, so the
// delay is reached when the sum first compares at or above it.
TEST_F(DelayTimerTest, OnDelayCountsTimedTicksBySummedSteps) {
  const struct {
    double timeS;
    int ticks;
  } cases[] = {{5, 51}, {3, 30}, {2, 20}, {1, 11}, {0.5, 5}};
  for (const auto& c : cases) {
    testing::BehaviorFixture f{&kOnDelay};
    f.circuit.add("timer_on", "t").props["timeS"] = c.timeS;
    f.live("t:A1");
    f.neutral("t:A2");
    f.live("t:TR", 24);
    f.pass();  // the start tick
    EXPECT_EQ(f.passesUntil([&] { return f.comp("t").energized; }), c.ticks) << c.timeS;
    EXPECT_EQ(f.comp("t").state, "on");
  }
}

TEST_F(DelayTimerTest, OnDelayDisplayShowsRemainingTimeOnlyWhileCounting) {
  make("timer_on", 2);
  fx.pass();
  EXPECT_EQ(fx.prop("t", "_timerRunning"), false);
  EXPECT_TRUE(fx.prop("t", "_timerRemain").is_null());

  fx.live("t:TR");
  fx.pass();
  EXPECT_EQ(fx.prop("t", "_timerRunning"), true);
  EXPECT_DOUBLE_EQ(fx.prop("t", "_timerRemain").get<double>(), 1.9);
  for (int i = 0; i < 10; ++i) fx.pass();
  EXPECT_NEAR(fx.prop("t", "_timerRemain").get<double>(), 0.9, 1e-9);

  // The last counting pass leaves a sum just above 2: the display stops at 0.
  for (int i = 0; i < 9; ++i) fx.pass();
  ASSERT_FALSE(on());
  EXPECT_EQ(fx.prop("t", "_timerRemain"), 0.0);

  fx.pass();
  EXPECT_TRUE(on());
  EXPECT_EQ(fx.prop("t", "_timerRunning"), false);
  EXPECT_TRUE(fx.prop("t", "_timerRemain").is_null());
}

TEST_F(DelayTimerTest, OnDelayHoldsWhileTriggeredAndRestartsFullDelayAfterDrop) {
  make("timer_on", 1);
  fx.live("t:TR");
  fx.pass();
  // A trigger that goes dead during the countdown does not cancel it.
  fx.zeroVolts("t:TR");
  EXPECT_EQ(passesUntilOn(), 11);
  // Dead trigger while on: off on the next pass.
  fx.pass();
  EXPECT_FALSE(on());
  EXPECT_EQ(fx.comp("t").state, "off");

  fx.live("t:TR");
  fx.pass();
  EXPECT_EQ(passesUntilOn(), 11);
  for (int i = 0; i < 20; ++i) fx.pass();
  EXPECT_TRUE(on()) << "held while the trigger stays live";
}

TEST_F(DelayTimerTest, OnDelaySupplyLossClearsCountdownAndTriggerMemory) {
  make("timer_on", 1);
  fx.live("t:TR");
  fx.pass();
  for (int i = 0; i < 5; ++i) fx.pass();

  fx.dead("t:A1");
  fx.pass();
  EXPECT_EQ(fx.scratch("t")["_timerRunning"], false);
  EXPECT_EQ(fx.scratch("t")["_elapsed"], 0.0);
  EXPECT_EQ(fx.scratch("t")["_trWasLive"], false);
  EXPECT_TRUE(fx.prop("t", "_timerRemain").is_null());
  for (int i = 0; i < 20; ++i) fx.pass();
  EXPECT_FALSE(on());

  // Supply back with TR still live: a rising edge and a full new delay.
  supply();
  fx.pass();
  EXPECT_EQ(fx.prop("t", "_timerRunning"), true);
  EXPECT_EQ(passesUntilOn(), 11);

  fx.live("t:A1", 0);
  fx.pass();
  EXPECT_FALSE(on()) << "A1 at 0 V is no supply";
}

TEST_F(DelayTimerTest, OnDelayBadOrNegativeTimeS) {
  const struct {
    Json timeS;
    int ticks;  // after the start tick; -1: on the start tick itself
  } cases[] = {{0, 51}, {"x", 51}, {"", 51}, {true, 51}, {"1s", 11}, {-2, -1}, {"-0.5", -1}};
  for (const auto& c : cases) {
    testing::BehaviorFixture f{&kOnDelay};
    f.circuit.add("timer_on", "t").props["timeS"] = c.timeS;
    f.live("t:A1");
    f.neutral("t:A2");
    f.live("t:TR");
    f.pass();
    if (c.ticks < 0) {
      EXPECT_TRUE(f.comp("t").energized) << c.timeS;
      EXPECT_TRUE(f.prop("t", "_timerRemain").is_null());
      continue;
    }
    EXPECT_EQ(f.passesUntil([&] { return f.comp("t").energized; }), c.ticks) << c.timeS;
  }
}

TEST_F(DelayTimerTest, ManualStartWaitsForSupplyAndStartsOnZeroStepPass) {
  make("timer_on", 1);
  fx.dead("t:TR");  // TR unconnected: only a manual start can run it
  fx.dead("t:A1");
  fx.comp("t").props["_manualStart"] = true;
  fx.pass(0);
  fx.pass();
  EXPECT_EQ(fx.prop("t", "_manualStart"), true) << "kept while unsupplied";
  EXPECT_EQ(fx.prop("t", "_timerRunning"), false);

  supply();
  fx.pass(0);  // the re-solve after the supply returned
  EXPECT_EQ(fx.prop("t", "_manualStart"), false);
  EXPECT_EQ(fx.prop("t", "_timerRunning"), true);
  EXPECT_EQ(fx.scratch("t")["_elapsed"], 0.0) << "a zero step starts but does not count";

  // One timed tick more than a start on a timed tick, which already counts its step.
  EXPECT_EQ(passesUntilOn(), 12);
  for (int i = 0; i < 30; ++i) fx.pass();
  EXPECT_TRUE(on()) << "without a trigger it holds until the supply goes";
  fx.dead("t:A2");
  fx.pass();
  EXPECT_FALSE(on());
}

TEST_F(DelayTimerTest, ManualStartIgnoredWhileAlreadyOn) {
  make("timer_on", 1);
  fx.dead("t:TR");
  fx.comp("t").props["_manualStart"] = true;
  fx.pass();
  passesUntilOn();
  fx.comp("t").props["_manualStart"] = true;
  fx.pass();
  EXPECT_EQ(fx.prop("t", "_manualStart"), false) << "consumed";
  EXPECT_EQ(fx.prop("t", "_timerRunning"), false) << "no countdown while on";
  EXPECT_TRUE(on());
}

TEST_F(DelayTimerTest, OffDelayOnAtRisingEdgeOffAfterDelayFromFall) {
  make("timer_off", 1);
  fx.pass();
  EXPECT_FALSE(on());

  fx.live("t:TR");
  const StateDelta d = fx.pass();
  EXPECT_TRUE(on()) << "on at once";
  EXPECT_EQ(d.states.at("t"), "on");
  for (int i = 0; i < 30; ++i) fx.pass();
  EXPECT_TRUE(on());
  EXPECT_EQ(fx.prop("t", "_timerRunning"), false);

  fx.zeroVolts("t:TR");
  fx.pass();  // the falling edge starts the countdown
  EXPECT_EQ(fx.prop("t", "_timerRunning"), true);
  EXPECT_NEAR(fx.prop("t", "_timerRemain").get<double>(), 0.9, 1e-9);
  EXPECT_EQ(passesUntilOff(), 11);
  EXPECT_EQ(fx.comp("t").state, "off");
  EXPECT_TRUE(fx.prop("t", "_timerRemain").is_null());
}

TEST_F(DelayTimerTest, OffDelayNewTriggerDuringCountdownCancelsIt) {
  make("timer_off", 1);
  fx.live("t:TR");
  fx.pass();
  fx.zeroVolts("t:TR");
  for (int i = 0; i < 6; ++i) fx.pass();
  ASSERT_EQ(fx.prop("t", "_timerRunning"), true);

  fx.live("t:TR");
  fx.pass();
  EXPECT_EQ(fx.prop("t", "_timerRunning"), false);
  for (int i = 0; i < 30; ++i) fx.pass();
  EXPECT_TRUE(on());

  // A fresh fall counts the whole delay again.
  fx.zeroVolts("t:TR");
  fx.pass();
  EXPECT_EQ(passesUntilOff(), 11);
}

TEST_F(DelayTimerTest, OffDelayManualStartActsAsPulse) {
  make("timer_off", 1);
  fx.comp("t").props["_manualStart"] = true;
  fx.pass(0);
  EXPECT_TRUE(on());
  EXPECT_EQ(fx.prop("t", "_timerRunning"), false);
  fx.pass();  // sees the stored pulse fall and starts counting
  EXPECT_EQ(fx.prop("t", "_timerRunning"), true);
  EXPECT_EQ(passesUntilOff(), 11);
}

TEST_F(DelayTimerTest, OffDelaySupplyLossDropsOutputAndCountdown) {
  make("timer_off", 1);
  fx.live("t:TR");
  fx.pass();
  fx.zeroVolts("t:TR");
  fx.pass();
  fx.dead("t:A1");
  fx.pass();
  EXPECT_FALSE(on());
  EXPECT_EQ(fx.prop("t", "_timerRunning"), false);

  // Supply back with TR live: a rising edge, on again at once.
  fx.live("t:TR");
  supply();
  fx.pass();
  EXPECT_TRUE(on());
}

TEST_F(DelayTimerTest, MalformedPropertiesNeverThrow) {
  testing::BehaviorFixture f{&kOnDelay, &kOffDelay};
  f.circuit.add("timer_on", "a").props = Json::array({1, 2});
  f.circuit.add("timer_off", "b").props = nullptr;
  for (const char* id : {"a", "b"}) {
    f.live(std::string(id) + ":A1");
    f.neutral(std::string(id) + ":A2");
    f.live(std::string(id) + ":TR");
  }
  EXPECT_NO_THROW(f.pass());
  EXPECT_TRUE(f.comp("a").props.is_array()) << "a damaged map is left alone";
  EXPECT_EQ(f.prop("b", "_timerRunning"), false);
  EXPECT_TRUE(f.comp("b").energized);
}

}  // namespace
}  // namespace korvane
