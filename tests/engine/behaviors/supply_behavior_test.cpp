/*
 * Checks the power supply and transfer switch behaviours over several passes in a row. Each test
 * lists by hand which terminals have a voltage, and the fixture applies the behaviour and writes
 * requested states back into the circuit. Circuit and store last for the whole test, so a pass
 * sees the state and memory left by the one before, and the order of the passes matters.
 */
#include "engine/behaviors/supply_behavior.h"

#include <gtest/gtest.h>

#include "support/circuit_builder.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

NodeV live(double v = 219.4) { return NodeV{.v = v}; }
NodeV neutral() { return NodeV{.v = 0, .neutral = true}; }

class SupplyBehaviorTest : public ::testing::Test {
 protected:
  // One pass of a behaviour on a result whose nodeV holds `live` terminal keys.
  StateDelta pass(const Behavior& b, const OrderedMap<NodeV>& nodes) {
    SolveResultFields f;
    f.nodeV = nodes;
    StateDelta delta;
    b.apply(circuit.snapshot(), SolveResult(std::move(f)), delta, clock, store, 0.1);
    // Without this write-back the next pass would still see the old state and request the same
    // change again.
    for (const auto& [id, state] : delta.states) circuit.comp(id).state = state;
    return delta;
  }

  testing::CircuitBuilder circuit;
  testing::FakeClock clock;
  TransientStore store;
};

TEST_F(SupplyBehaviorTest, PsuFollowsEdgesOfItsInput) {
  circuit.add("psu", "p");
  const PsuBehavior psu;
  const OrderedMap<NodeV> ac{{"p:L", live()}};
  const OrderedMap<NodeV> none;

  circuit.comp("p").state = "on";
  // There is no earlier input to compare with, so a state of "on" without AC is corrected straight
  // away.
  EXPECT_EQ(pass(psu, none).states.at("p"), "off") << "first pass brings it into line";
  EXPECT_EQ(pass(psu, ac).states.at("p"), "on");
  circuit.comp("p").state = "off";  // switched off by hand while AC stays
  EXPECT_FALSE(pass(psu, ac).changedAny()) << "no edge, no request";
  // Nothing is requested, but the loss of AC is still remembered; that makes the next pass a
  // rising edge.
  EXPECT_EQ(pass(psu, none).states.find("p"), nullptr) << "already off";
  EXPECT_EQ(pass(psu, ac).states.at("p"), "on");
}

TEST_F(SupplyBehaviorTest, ThreePhaseTransferSwitchChangesOverAndBack) {
  circuit.add("ats3p", "a").name = "ATS";
  const AtsBehavior ats;
  OrderedMap<NodeV> nodes{{"a:M_L1", live()}, {"a:M_L2", live()}, {"a:M_L3", live()},
                          {"a:G_L1", live()}, {"a:G_L2", live()}, {"a:G_L3", live()}};
  EXPECT_FALSE(pass(ats, nodes).changedAny());
  EXPECT_TRUE(pass(ats, nodes).faults.empty());

  // Losing one of the three phases is enough for the main supply to count as failed.
  nodes.erase("a:M_L2");
  StateDelta d = pass(ats, nodes);
  EXPECT_EQ(d.states.at("a"), "gen");
  ASSERT_EQ(d.faults.size(), 1u);
  EXPECT_EQ(d.faults[0].message,
            "\u26A1 ATS: Main supply failed \u2014 automatically switched to Generator");
  EXPECT_EQ(d.faults[0].level, "err");

  d = pass(ats, nodes);
  ASSERT_EQ(d.faults.size(), 1u);
  EXPECT_EQ(d.faults[0].message, "\u26A1 ATS: Running on Generator \u2014 main supply is down");

  nodes.set("a:M_L2", live());
  int restoreWarnings = 0;
  d = pass(ats, nodes);
  EXPECT_EQ(d.states.at("a"), "main");
  for (int i = 0; i < 30; ++i) {
    for (const SimFault& f : d.faults) {
      EXPECT_EQ(f.message, "\u2713 ATS: Main supply restored \u2014 switched back to Main");
      EXPECT_EQ(f.level, "warn");
      ++restoreWarnings;
    }
    d = pass(ats, nodes);
  }
  // The message appears on the pass that switches back and on 20 more, then stops. The loop looks
  // at 30 passes, so it would notice a message that never ended.
  EXPECT_EQ(restoreWarnings, 21);
}

TEST_F(SupplyBehaviorTest, SinglePhaseMainNeedsItsNeutral) {
  circuit.add("ats1p", "a").name = "ATS1";
  const AtsBehavior ats;
  const OrderedMap<NodeV> noMainNeutral{
      {"a:M_L", live(220)}, {"a:G_L", live(220)}, {"a:G_N", neutral()}};
  EXPECT_EQ(pass(ats, noMainNeutral).states.at("a"), "gen");

  circuit.comp("a").state = "main";
  // Drops what the first half remembered, to go with the state put back by hand.
  store.clear();
  // Unlike the case above, M_N has an entry here. It lacks the neutral flag, and its 0 V alone
  // must do.
  const OrderedMap<NodeV> healthy{
      {"a:M_L", live(220)}, {"a:M_N", NodeV{.v = 0}}, {"a:G_L", live(220)}, {"a:G_N", neutral()}};
  EXPECT_FALSE(pass(ats, healthy).changedAny()) << "a 0 V neutral counts as connected";
}

TEST_F(SupplyBehaviorTest, ManualGeneratorStaysAndNoSupplyOnlyWarns) {
  circuit.add("ats1p", "a").name = "ATS1";
  circuit.comp("a").state = "gen";
  // Both supplies are healthy below, which made the three-phase switch go back to main. This flag
  // has to keep it on the generator, without a message.
  store.set("a", "_manualGen", true);
  const AtsBehavior ats;
  const OrderedMap<NodeV> both{
      {"a:M_L", live(220)}, {"a:M_N", neutral()}, {"a:G_L", live(220)}, {"a:G_N", neutral()}};
  StateDelta d = pass(ats, both);
  EXPECT_FALSE(d.changedAny());
  EXPECT_TRUE(d.faults.empty());

  const OrderedMap<NodeV> genOnly{{"a:G_L", live(220)}, {"a:G_N", neutral()}};
  d = pass(ats, genOnly);
  ASSERT_EQ(d.faults.size(), 1u);
  EXPECT_EQ(d.faults[0].message, "\u26A1 ATS1: Running on Generator \u2014 main supply is down");

  // With neither supply there is nothing to change over to, so the switch stays on "gen" and just
  // warns.
  d = pass(ats, {});
  EXPECT_FALSE(d.changedAny());
  ASSERT_EQ(d.faults.size(), 1u);
  EXPECT_EQ(d.faults[0].message, "\u25CB ATS1: No supply connected");
  EXPECT_EQ(d.faults[0].level, "warn");
}

}  // namespace
}  // namespace korvane
