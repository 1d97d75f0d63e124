/*
 * Checks how a starter and a fluorescent fitting work together over many passes, from the first
 * flicker to the strike and back to off. The terminal voltages are set by hand, so the wires
 * matter only for finding which parts are connected. A starter runs through closing and open
 * phases until it is done, and the fitting flickers meanwhile and latches at the end if it has
 * both a ballast link and a starter across it. The expected pass counts depend on state kept in
 * the components' properties between passes.
 */
#include "engine/behaviors/fluoro_behavior.h"

#include <gtest/gtest.h>

#include "behavior_fixture.h"

namespace korvane {
namespace {

const FlStarterBehavior kStarter;
const FluoroBehavior kFitting;

// A fitting "f" fed through ballast "b", with starter "s" across it.
class FluorescentTest : public ::testing::Test {
 protected:
  FluorescentTest() {
    fx.circuit.add("i_ballast", "b");
    fx.circuit.add("fluoro", "f");
    fx.circuit.add("fl_starter", "s");
    fx.circuit.wire("b:T", "f:L");
    fx.circuit.wire("f:L", "s:S1");
    fx.circuit.wire("s:S2", "f:N");
    power(true);
  }
  // Switches the fitting's and the starter's terminals together, because no solver carries a
  // voltage from one to the other. The wiring stays as it is.
  void power(bool on) {
    for (const char* key : {"f:L", "s:S1"}) on ? fx.live(key) : fx.dead(key);
    for (const char* key : {"f:N", "s:S2"}) on ? fx.neutral(key) : fx.dead(key);
  }
  Json starterPhase() { return fx.prop("s", "_stPhase"); }
  // Comparing the Json value with true makes null, or anything else that is not a boolean, read as
  // false.
  bool flicker() { return fx.prop("f", "_flicker") == true; }
  bool latched() { return fx.prop("f", "_latched") == true; }
  // Passes until the fitting has struck; 0 when it never does.
  int passesUntilLit() {
    return fx.passesUntil([&] { return latched(); }, 100);
  }

  // The starter is listed before the fitting, and the tests expect the fitting to flicker in the
  // very pass in which the starter begins to close.
  testing::BehaviorFixture fx{&kStarter, &kFitting};
};

TEST_F(FluorescentTest, FlickersThroughThreeClosingsAndStrikesOnTheFourteenthPass) {
  struct Seen {
    bool contact;
    const char* phase;
    bool flicker;
  };
  const Seen c{true, "closing", true}, o{false, "open", true};
  // Three closings of three passes with two gaps of two passes make 3 * 3 + 2 * 2 = 13 passes; the
  // next one ends the third closing and strikes the lamp.
  const std::vector<Seen> expected = {c, c, c, o, o, c, c, c, o, o, c, c, c};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const StateDelta d = fx.pass();
    EXPECT_EQ(fx.comp("s").energized, expected[i].contact) << "pass " << i;
    EXPECT_EQ(fx.comp("s").state, expected[i].contact ? "on" : "off") << "pass " << i;
    EXPECT_EQ(starterPhase(), expected[i].phase) << "pass " << i;
    EXPECT_EQ(flicker(), expected[i].flicker) << "pass " << i;
    EXPECT_FALSE(latched());
    EXPECT_EQ(fx.comp("f").state, "off");
    // The contact is written straight into the starter: only a flicker change re-solves.
    EXPECT_EQ(d.changedAny(), i == 0) << "pass " << i;
  }
  // The count goes up when a closing ends, so it is still 2 during the third closing.
  EXPECT_EQ(fx.prop("s", "_stCycles"), 2);

  const StateDelta strike = fx.pass();  // the 14th
  EXPECT_EQ(starterPhase(), "done");
  EXPECT_EQ(fx.prop("s", "_stCycles"), 3);
  EXPECT_EQ(strike.energized.at("s"), false);
  EXPECT_EQ(strike.states.at("s"), "off");
  EXPECT_EQ(strike.states.at("f"), "on");
  EXPECT_TRUE(latched());
  EXPECT_FALSE(flicker());
  EXPECT_FALSE(fx.comp("s").energized);

  for (int i = 0; i < 20; ++i) EXPECT_FALSE(fx.pass().changedAny());
  EXPECT_EQ(fx.comp("f").state, "on");
}

TEST_F(FluorescentTest, ZeroStepPassStartsTheCycleButAdvancesNothing) {
  fx.pass(0);
  EXPECT_EQ(starterPhase(), "closing");
  EXPECT_EQ(fx.prop("s", "_stTimer"), 0.3);
  fx.pass(0);
  EXPECT_EQ(fx.prop("s", "_stTimer"), 0.3);
  EXPECT_TRUE(flicker());
  // The pass that starts the cycle sets the timer without using up a step, so 13 passes remain
  // after it, the same total of 14 as without the zero steps.
  EXPECT_EQ(passesUntilLit(), 13);
}

TEST_F(FluorescentTest, FittingWithoutBallastLinkStaysOff) {
  // The voltage on f:L stays, so the missing wire alone is what keeps the fitting off.
  fx.circuit.wires.erase(fx.circuit.wires.begin());  // b:T - f:L
  for (int i = 0; i < 30; ++i) fx.pass();
  EXPECT_EQ(starterPhase(), "done") << "the starter itself still runs";
  EXPECT_FALSE(flicker());
  EXPECT_FALSE(latched());
  EXPECT_EQ(fx.comp("f").state, "off");
}

TEST_F(FluorescentTest, HalfWiredStarterNeitherDrivesFittingNorKeepsItsState) {
  fx.circuit.wires.back().to = {"b", "L"};  // S2 no longer on the fitting
  fx.comp("f").state = "on";
  for (int i = 0; i < 30; ++i) fx.pass();
  EXPECT_EQ(starterPhase(), "done");
  EXPECT_FALSE(flicker());
  EXPECT_FALSE(latched());
  EXPECT_EQ(fx.comp("f").state, "on") << "a powered fitting without starter keeps its word";
  power(false);
  fx.pass();
  EXPECT_EQ(fx.comp("f").state, "off");

  // A starter with voltages but an unwired terminal is not powered.
  fx.circuit.wires.pop_back();
  // The voltages are back on both terminals, but S2 now has no wire at all, and that alone resets
  // the starter's phase and count.
  power(true);
  fx.pass();
  EXPECT_TRUE(starterPhase().is_null());
  EXPECT_EQ(fx.prop("s", "_stCycles"), 0);
}

TEST_F(FluorescentTest, SupplyCycledUnlatchesAndRestrikesAfterFullCycle) {
  ASSERT_EQ(passesUntilLit(), 14);
  power(false);
  const StateDelta off = fx.pass();
  EXPECT_FALSE(latched());
  EXPECT_EQ(fx.comp("f").state, "off");
  EXPECT_EQ(off.states.at("f"), "off");
  EXPECT_TRUE(starterPhase().is_null());
  EXPECT_TRUE(fx.prop("s", "_stTimer").is_null());
  EXPECT_FALSE(fx.pass().changedAny()) << "nothing left to clear";

  power(true);
  fx.pass();
  EXPECT_TRUE(flicker());
  EXPECT_EQ(fx.comp("f").state, "off");
  // One pass has already run since the supply came back, so 13 more make up a full cycle of 14.
  EXPECT_EQ(passesUntilLit(), 13);
}

TEST_F(FluorescentTest, StarterLosingItsReturnMidCycleStartsAFullNewOne) {
  // Seven passes are three closed, two open and two closed, which stops in the middle of the
  // second closing with one closing counted.
  for (int i = 0; i < 7; ++i) fx.pass();
  ASSERT_EQ(fx.prop("s", "_stCycles"), 1);
  ASSERT_TRUE(fx.comp("s").energized);

  fx.dead("s:S2");
  const StateDelta lost = fx.pass();
  EXPECT_TRUE(starterPhase().is_null());
  EXPECT_EQ(fx.prop("s", "_stCycles"), 0);
  EXPECT_EQ(lost.energized.at("s"), false);
  EXPECT_EQ(lost.states.at("s"), "off");
  EXPECT_FALSE(flicker()) << "an idle starter makes no flicker";

  fx.zeroVolts("s:S2");  // 0 V counts as a return for the starter, neutral flag or not
  EXPECT_EQ(passesUntilLit(), 14);
}

TEST_F(FluorescentTest, OnlyTheFirstOfTwoStartersDrivesTheFitting) {
  // "s" stays unpowered; a second starter "t" cycles across the same fitting.
  fx.circuit.add("fl_starter", "t");
  fx.circuit.wire("t:S1", "f:L");
  fx.circuit.wire("f:N", "t:S2");
  fx.dead("s:S1");
  fx.live("t:S1");
  fx.neutral("t:S2");
  // Long enough for "t" to finish its 14 passes, so the dark fitting shows that it follows "s"
  // alone and does not fall back on the starter that works.
  for (int i = 0; i < 30; ++i) fx.pass();
  EXPECT_EQ(fx.prop("t", "_stPhase"), "done");
  EXPECT_FALSE(latched());
  EXPECT_FALSE(flicker());

  // Powered, the first one drives it as usual.
  fx.live("s:S1");
  EXPECT_EQ(passesUntilLit(), 14);
}

// "_stCycles" can be set by hand to any number: the closing that ends decides by that count.
TEST_F(FluorescentTest, HandSetCycleCountOfAnySizeDecidesTheClosingEnd) {
  const struct {
    Json count;
    const char* phase;  // after the first closing ends
  } cases[] = {{1e12, "done"}, {2.5, "done"}, {1.5, "open"}, {-1e12, "open"}, {-0.5, "open"}};
  for (const auto& c : cases) {
    testing::BehaviorFixture f{&kStarter};
    f.circuit.add("fl_starter", "s");
    f.circuit.wire("s:S1", "s:S2");
    f.live("s:S1");
    f.neutral("s:S2");
    f.pass();
    f.comp("s").props["_stCycles"] = c.count;
    // The pass above began the closing, and these three bring it to its end, where the count set
    // by hand is used.
    for (int i = 0; i < 3; ++i) f.pass();
    EXPECT_EQ(f.prop("s", "_stPhase"), c.phase) << c.count;
  }
}

TEST_F(FluorescentTest, DamagedRunTimeValuesRestartOrAreLeftAlone) {
  fx.comp("s").props["_stPhase"] = 7;
  fx.comp("s").props["_stTimer"] = "soon";
  fx.pass();
  EXPECT_EQ(starterPhase(), "closing");
  fx.comp("f").props = Json::array();
  // Twenty passes cover the starter's whole cycle, including the pass in which the fitting would
  // otherwise be struck and its properties written.
  EXPECT_NO_THROW(for (int i = 0; i < 20; ++i) fx.pass());
  EXPECT_TRUE(fx.comp("f").props.is_array()) << "a damaged map is left alone";
}

}  // namespace
}  // namespace korvane
