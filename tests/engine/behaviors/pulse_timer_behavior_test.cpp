// The cyclic timer, the impulse relay and the time switch.
#include <gtest/gtest.h>

#include "behavior_fixture.h"
#include "engine/behaviors/cyclic_timer_behavior.h"
#include "engine/behaviors/impulse_timer_behavior.h"
#include "engine/behaviors/time_switch_behavior.h"

namespace korvane {
namespace {

const CyclicTimerBehavior kCyclic;
const ImpulseTimerBehavior kImpulse;
const TimeSwitchBehavior kTimeSwitch;

// Lengths of the runs of equal values, starting with a run of `first` (0 when it is not).
std::vector<int> runs(const std::vector<bool>& values, bool first = true) {
  std::vector<int> out{0};
  bool current = first;
  for (bool v : values) {
    if (v != current) {
      out.push_back(0);
      current = v;
    }
    ++out.back();
  }
  return out;
}

std::vector<int> head(const std::vector<int>& v, std::size_t n) {
  return {v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), n))};
}

void feed(testing::BehaviorFixture& fx, const std::string& id) {
  fx.live(id + ":A1");
  fx.neutral(id + ":A2");
}

TEST(CyclicTimer, OnFiftyOffThirtyThenOnFiftyOne) {
  testing::BehaviorFixture fx{&kCyclic};
  fx.circuit.add("timer_cyc", "c");
  feed(fx, "c");
  fx.pass();
  EXPECT_FALSE(fx.comp("c").energized);
  // Supplied but never started: the display copies hold nothing yet.
  for (const char* key : {"_cycRunning", "_cycPhase", "_cycRemain"}) {
    EXPECT_TRUE(fx.prop("c", key).is_null()) << key;
  }

  fx.live("c:S1", 24);
  std::vector<bool> out = fx.outputs("c", 1);
  EXPECT_EQ(fx.prop("c", "_cycRunning"), true);
  EXPECT_EQ(fx.prop("c", "_cycPhase"), "on");
  EXPECT_DOUBLE_EQ(fx.prop("c", "_cycRemain").get<double>(), 4.9);

  fx.zeroVolts("c:S1");  // the cycle runs on without its start input
  const std::vector<bool> rest = fx.outputs("c", 299);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_EQ(head(runs(out), 6), (std::vector<int>{50, 30, 51, 30, 51, 30}));
}

TEST(CyclicTimer, PhaseSettingsRaisedToTenthOrDefaulted) {
  const struct {
    Json tonS, toffS;      // the timer under test
    double refOn, refOff;  // a timer with plain settings that must switch alike
  } cases[] = {
      {0.05, 0.02, 0.1, 0.1}, {0, 0, 5, 3}, {"x", "", 5, 3}, {-4, "2s", 0.1, 2}, {"0.3", 1, 0.3, 1},
  };
  for (const auto& c : cases) {
    testing::BehaviorFixture fx{&kCyclic};
    CompInstance& t = fx.circuit.add("timer_cyc", "t");
    t.props["tonS"] = c.tonS;
    t.props["toffS"] = c.toffS;
    CompInstance& r = fx.circuit.add("timer_cyc", "r");
    r.props["tonS"] = c.refOn;
    r.props["toffS"] = c.refOff;
    for (const char* id : {"t", "r"}) {
      feed(fx, id);
      fx.live(std::string(id) + ":S1");
    }
    fx.pass(0);  // started on a zero step, the on phase shows its full length
    EXPECT_DOUBLE_EQ(fx.prop("t", "_cycRemain").get<double>(), c.refOn) << c.tonS;
    for (int i = 0; i < 150; ++i) {
      fx.pass();
      ASSERT_EQ(fx.comp("t").energized, fx.comp("r").energized) << c.tonS << " pass " << i;
      ASSERT_EQ(fx.prop("t", "_cycRemain"), fx.prop("r", "_cycRemain"));
    }
  }
}

TEST(CyclicTimer, PulseDuringOffPhaseRestartsFullOnPhase) {
  testing::BehaviorFixture fx{&kCyclic};
  fx.circuit.add("timer_cyc", "c");
  feed(fx, "c");
  fx.live("c:S1");
  fx.pass();
  fx.zeroVolts("c:S1");
  for (int i = 0; i < 60; ++i) fx.pass();
  ASSERT_EQ(fx.prop("c", "_cycPhase"), "off");

  fx.live("c:S1");
  std::vector<bool> out = fx.outputs("c", 100);
  EXPECT_EQ(head(runs(out), 2), (std::vector<int>{50, 30}));
}

TEST(CyclicTimer, SupplyLossStopsAndClearsTheCycle) {
  testing::BehaviorFixture fx{&kCyclic};
  fx.circuit.add("timer_cyc", "c");
  feed(fx, "c");
  fx.live("c:S1");
  fx.pass();
  fx.pass();
  ASSERT_TRUE(fx.comp("c").energized);

  fx.zeroVolts("c:A2");  // 0 V without the neutral flag is no return
  fx.pass();
  EXPECT_FALSE(fx.comp("c").energized);
  EXPECT_EQ(fx.prop("c", "_cycRunning"), false);
  EXPECT_TRUE(fx.prop("c", "_cycPhase").is_null());
  EXPECT_EQ(fx.prop("c", "_cycRemain"), 0.0);
  EXPECT_EQ(fx.scratch("c")["_prevS1"], false);

  // Back with S1 still live: that is a pulse, and a fresh on phase starts.
  fx.neutral("c:A2");
  fx.pass();
  EXPECT_TRUE(fx.comp("c").energized);
  EXPECT_DOUBLE_EQ(fx.prop("c", "_cycRemain").get<double>(), 4.9);

  // A1 and A2 both live (across two phases) is no supply either.
  fx.live("c:A2");
  fx.pass();
  EXPECT_FALSE(fx.comp("c").energized);
}

TEST(ImpulseRelay, TogglesOncePerRisingEdgeAndResetsOnSupplyLoss) {
  testing::BehaviorFixture fx{&kImpulse};
  fx.circuit.add("timer_imp", "k");
  feed(fx, "k");
  fx.zeroVolts("k:S1");
  fx.pass();
  EXPECT_FALSE(fx.comp("k").energized);

  fx.live("k:S1");
  const StateDelta d = fx.pass(0);
  EXPECT_TRUE(fx.comp("k").energized);
  EXPECT_EQ(d.states.at("k"), "on");
  EXPECT_FALSE(fx.pass().changedAny()) << "holding S1 changes nothing";
  fx.pass();
  EXPECT_TRUE(fx.comp("k").energized);

  fx.zeroVolts("k:S1");
  fx.pass();
  EXPECT_TRUE(fx.comp("k").energized) << "a falling edge does not toggle";
  fx.live("k:S1");
  fx.pass();
  EXPECT_FALSE(fx.comp("k").energized);
  fx.zeroVolts("k:S1");
  fx.pass();
  fx.live("k:S1");
  fx.pass();
  EXPECT_TRUE(fx.comp("k").energized);

  fx.dead("k:A1");
  fx.pass();
  EXPECT_FALSE(fx.comp("k").energized);
  EXPECT_EQ(fx.scratch("k")["_impPrevS1"], false);
  fx.pass();
  EXPECT_FALSE(fx.comp("k").energized);

  feed(fx, "k");  // S1 still live: counts as a pulse
  fx.pass();
  EXPECT_TRUE(fx.comp("k").energized);
}

TEST(TimeSwitch, OutputFollowsLocalTimeOfDay) {
  const Json kDefault;  // null is not a text, so it reads as the default
  const struct {
    Json onTime, offTime;
    int hour, minute;
    bool on;
  } cases[] = {
      // Defaults 18:00 to 06:00, across midnight.
      {kDefault, kDefault, 18, 0, true},
      {kDefault, kDefault, 23, 59, true},
      {kDefault, kDefault, 0, 0, true},
      {kDefault, kDefault, 5, 59, true},
      {kDefault, kDefault, 6, 0, false},
      {kDefault, kDefault, 17, 59, false},
      // A day window.
      {"08:00", "17:00", 7, 59, false},
      {"08:00", "17:00", 8, 0, true},
      {"08:00", "17:00", 16, 59, true},
      {"08:00", "17:00", 17, 0, false},
      // Equal times: never on.
      {"12:00", "12:00", 12, 0, false},
      {"12:00", "12:00", 3, 0, false},
      // Loose texts.
      {"7", "8", 7, 0, true},
      {"7", "8", 6, 59, false},
      {"07:x", "08:00", 7, 0, true},
      {"x:30", "01:00", 0, 30, true},
      {"x:30", "01:00", 0, 29, false},
      {" 7 : 30 ", "+8:00", 7, 30, true},
      {"7am", "10:00", 0, 0, true},  // unreadable hours count as 0
      {"-1:00", "01:00", 0, 0, true},
      // No range check: 25:99 is minute 1599, never reached, so only before 06:00.
      {"25:99", "06:00", 5, 0, true},
      {"25:99", "06:00", 23, 59, false},
      // Not a text, or empty: the default.
      {7, "", 18, 0, true},
      {Json::array(), Json::object(), 12, 0, false},
      {"", "", 5, 0, true},
      {"99999999999999999999:00", "1:00", 0, 30, true},
  };
  for (const auto& c : cases) {
    testing::BehaviorFixture fx{&kTimeSwitch};
    CompInstance& t = fx.circuit.add("timer_tsw", "s");
    t.props["onTime"] = c.onTime;
    t.props["offTime"] = c.offTime;
    fx.clock.setTimeOfDay(c.hour, c.minute);
    fx.pass(0);  // needs no supply and no time step
    EXPECT_EQ(fx.comp("s").energized, c.on)
        << c.onTime << "-" << c.offTime << " at " << c.hour << ":" << c.minute;
    EXPECT_EQ(fx.comp("s").state, c.on ? "on" : "off");
  }
}

TEST(TimeSwitch, TurnsOffWhenTheWindowEnds) {
  testing::BehaviorFixture fx{&kTimeSwitch};
  fx.circuit.add("timer_tsw", "s");
  fx.clock.setTimeOfDay(5, 59);
  fx.pass();
  ASSERT_TRUE(fx.comp("s").energized);
  EXPECT_FALSE(fx.pass().changedAny());
  fx.clock.setTimeOfDay(6, 0);
  fx.pass();
  EXPECT_FALSE(fx.comp("s").energized);
}

}  // namespace
}  // namespace korvane
