// Wire direction and flow on hand-filled working states.
#include <gtest/gtest.h>

#include "engine/trace/trace_phases.h"
#include "hand_state.h"

namespace korvane::trace {
namespace {

// Return current runs towards the supply, so the end with more neutral hops is the high one. K:N
// at 1 against S:N at 0 gives true when the socket is the from end and false when the wire is
// drawn the other way.
TEST(FirstDirection, ReturnWiresPointAwayFromTheFartherNeutralHop) {
  HandState h;
  h.b.add("pwr1ph", "S");
  h.b.add("socket", "K");
  h.b.add("bulb", "B");
  h.b.wire("K:N", "S:N", "toSupply");  // socket is the from end, one hop out
  h.b.wire("S:N", "K:N", "fromSupply");
  h.b.wire("B:N", "S:PE", "noHops");  // no hops at all: towards the supply is low
  TraceState& s = h.state();
  // B:N and S:PE are left out on purpose, so for "noHops" only the rule about the supply end can
  // decide.
  h.neutralHops({{"S:N", 0}, {"K:N", 1}});
  for (const char* id : {"toSupply", "fromSupply", "noHops"}) h.setWire(id, ret());
  firstDirection(s);
  EXPECT_EQ(h.wire("toSupply").fromIsHigh, true);
  EXPECT_EQ(h.wire("fromSupply").fromIsHigh, false);
  EXPECT_EQ(h.wire("noHops").fromIsHigh, true);
}

TEST(FirstDirection, LiveWiresLeaveMainsSuppliesThenFollowHops) {
  HandState h;
  h.b.add("pwr1ph", "S");
  h.b.add("battery", "Bat");
  h.b.add("mcb1p", "Q");
  h.b.add("bulb", "B");
  h.b.wire("S:L", "Q:T", "supplyFrom");
  h.b.wire("Q:B", "S:L", "supplyTo");
  h.b.wire("Q:B", "B:L", "down");
  h.b.wire("B:L", "Q:B", "up");
  h.b.wire("Bat:+", "B:L", "battery");  // a battery gets no precedence: hops decide
  h.b.wire("S:N", "B:N", "untouched");  // neither live nor return: no direction
  TraceState& s = h.state();
  // Bat:+ gets 5 and B:L gets 3. The end with fewer live hops is the high one, so the battery's
  // own wire points towards it and reads false; precedence for the battery would have given true.
  h.liveHops({{"S:L", 0}, {"Q:T", 1}, {"Q:B", 2}, {"B:L", 3}, {"Bat:+", 5}});
  for (const char* id : {"supplyFrom", "supplyTo", "down", "up", "battery"}) h.setWire(id, live());
  firstDirection(s);
  EXPECT_EQ(h.wire("supplyFrom").fromIsHigh, true);
  EXPECT_EQ(h.wire("supplyTo").fromIsHigh, false);
  EXPECT_EQ(h.wire("down").fromIsHigh, true);
  EXPECT_EQ(h.wire("up").fromIsHigh, false);
  EXPECT_EQ(h.wire("battery").fromIsHigh, false);
  // `fromIsHigh` has three values, and an unset one means that no direction was worked out, which
  // differs from false.
  EXPECT_EQ(h.wire("untouched").fromIsHigh, std::nullopt);
}

TEST(FirstDirection, LiveWireBetweenNeutralEndsTakesNeutralHops) {
  HandState h;
  h.b.add("pwr1ph", "S");
  h.b.add("socket", "K");
  h.b.wire("S:N", "K:N_out");  // both ends neutral by name
  TraceState& s = h.state();
  // With 0 at S:N and 2 at K:N_out the from end is nearer the supply and therefore low, giving
  // false. The rule that live wires leave a mains supply would have given true, so neutral names
  // must be looked at before it.
  h.neutralHops({{"S:N", 0}, {"K:N_out", 2}});
  h.liveHops({{"S:N", 7}, {"K:N_out", 1}});
  h.setWire("w1", live());
  firstDirection(s);
  EXPECT_EQ(h.wire("w1").fromIsHigh, false) << "the supply's N is the low end, not its live side";
}

TEST(LiveBetweenEnergized, WiresBetweenTwoLiveTerminalsBecomeLive) {
  HandState h;
  h.b.add("cont_std", "K");
  h.b.add("mot3ph", "M");
  h.b.wire("K:T1", "M:U", "both");
  h.b.wire("K:T2", "M:V", "oneLow");
  h.b.wire("K:T3", "M:W", "marked");
  TraceState& s = h.state();
  h.node("K:T1", 219);
  h.node("M:U", 218);
  h.node("K:T2", 219);
  // 0.5 V is too little to count as live, so this wire stays unmarked although its other end has
  // 219 V.
  h.node("M:V", 0.5);
  h.setWire("marked", ret());
  liveBetweenEnergized(s);
  // The new record takes 219, the figure at K:T1, and not the 218 at M:U. Its flow and direction
  // are still unset.
  EXPECT_EQ(h.wire("both"), (WireEnergy{.live = true, .v = 219}));
  EXPECT_FALSE(h.wire("oneLow").live);
  EXPECT_EQ(h.wire("marked"), ret()) << "a return wire keeps its record";
}

// Supply S, switch Q, lamp B: S:L - Q:L, Q:SW - B:L, B:N - S:N.
struct SwitchedLamp : HandState {
  // Fills in the voltages and wire marks by hand, as input for the flow phases. The three wires
  // are drawn in the direction of the current, S to Q to B and back to S, so `fromIsHigh` being
  // true on each means one consistent loop.
  explicit SwitchedLamp(bool closed) {
    b.add("pwr1ph", "S");
    b.add("sw1w_1g", "Q").state = closed ? "on" : "off";
    b.add("bulb", "B");
    b.wire("S:L", "Q:L", "feed");
    b.wire("Q:SW", "B:L", "lamp");
    b.wire("B:N", "S:N", "back");
    TraceState& s = state();
    node("S:L", 220);
    node("Q:L", 220);
    node("S:N", 0, true);
    node("B:N", 0, true);
    setWire("feed", live());
    setWire("back", ret());
    // With the switch open, Q:SW and B:L have no records, the "lamp" wire has no mark and the bulb
    // has no load voltage. Only "feed" and "back" start out marked.
    if (closed) {
      node("Q:SW", 220);
      node("B:L", 220);
      setWire("lamp", live());
      s.loadVoltages.set("B", 220);
      s.energizedLoads.insert("B");
    }
  }
};

// The feed ends on an open contact, so it keeps its voltage mark but carries nothing. "back"
// starts as a return wire and loses that mark too, because the lamp it serves is dead.
TEST(FlowingFlags, OpenSwitchLeavesFeedLiveWithoutFlowAndClearsTheLampSide) {
  SwitchedLamp h(false);
  flowingFlags(h.state());
  EXPECT_TRUE(h.wire("feed").live);
  EXPECT_FALSE(h.wire("feed").flowing);
  for (const char* id : {"lamp", "back"}) {
    EXPECT_FALSE(h.wire(id).live) << id;
    EXPECT_FALSE(h.wire(id).neutral) << id;
    EXPECT_FALSE(h.wire(id).flowing) << id;
  }
}

TEST(FlowingFlags, ClosedSwitchMakesTheWholeLoopFlowPointingRound) {
  SwitchedLamp h(true);
  TraceState& s = h.state();
  // B:N has both a live hop of 4, counted through the lamp, and a neutral hop of 1. The five
  // phases below run in sequence on one state, so the checks cover the direction that is left
  // after the last of them.
  h.liveHops({{"S:L", 0}, {"Q:L", 1}, {"Q:SW", 2}, {"B:L", 3}, {"B:N", 4}});
  h.neutralHops({{"S:N", 0}, {"B:N", 1}});
  firstDirection(s);
  flowingFlags(s);
  voltmeterLeads(s);
  directionAtLoads(s);
  returnDirection(s);
  for (const char* id : {"feed", "lamp", "back"}) {
    EXPECT_TRUE(h.wire(id).flowing) << id;
    EXPECT_EQ(h.wire(id).fromIsHigh, true) << id;
  }
  EXPECT_TRUE(h.wire("feed").live);
  EXPECT_TRUE(h.wire("back").neutral);
}

TEST(FlowingFlags, FlowReachesAnEnergizedLoadThroughClosedContacts) {
  HandState h;
  h.b.add("pwr3ph", "S");
  h.b.add("cont_std", "K").energized = true;
  h.b.add("trm_r", "T1");
  h.b.add("trm_r", "T2");
  h.b.add("bulb", "B");
  h.b.wire("S:L1", "K:L1", "feed");
  h.b.wire("K:T1", "T1:T", "a");
  h.b.wire("T1:T", "T2:T", "b");
  h.b.wire("T2:T", "B:L", "c");
  TraceState& s = h.state();
  for (const char* id : {"feed", "a", "b", "c"}) h.setWire(id, live());
  // The load voltage is the only sign that B is energized; no terminal gets a voltage. The "feed"
  // wire must find B through the closed contact of K and the terminals T1 and T2.
  s.loadVoltages.set("B", 219);
  flowingFlags(s);
  for (const char* id : {"feed", "a", "b", "c"}) EXPECT_TRUE(h.wire(id).flowing) << id;

  h.b.comp("K").energized = false;  // open contacts: the feed reaches nothing
  HandState open;
  // The circuit is copied into a second HandState, so the changed contactor is traced with new
  // wire records and not with the flow flags set above.
  open.b = h.b;
  TraceState& o = open.state();
  for (const char* id : {"feed", "a", "b", "c"}) open.setWire(id, live());
  o.loadVoltages.set("B", 219);
  flowingFlags(o);
  EXPECT_FALSE(open.wire("feed").flowing);
  EXPECT_TRUE(open.wire("feed").live);
  // "c" still flows because it ends on a load that is marked as energized. The phase does not ask
  // for a path back to the supply.
  EXPECT_TRUE(open.wire("c").flowing);
}

TEST(FlowingFlags, CoilWireFlowsOnlyWhenTheCoilHasAReturn) {
  for (const bool withReturn : {true, false}) {
    HandState h;
    h.b.add("pwr1ph", "S");
    h.b.add("cont_std", "K");
    h.b.wire("S:L", "K:A1", "coil");
    if (withReturn) h.b.wire("K:A2", "S:N", "ret");
    TraceState& s = h.state();
    // A coil gets no entry in `loadVoltages` here, so its state follows from the records of A1 and
    // A2. 220 V against a neutral 0 V makes it live, and A2 without a record makes it dead.
    h.node("K:A1", 220);
    if (withReturn) h.node("K:A2", 0, true);
    h.setWire("coil", live());
    flowingFlags(s);
    EXPECT_EQ(h.wire("coil").flowing, withReturn);
    EXPECT_EQ(h.wire("coil").live, withReturn) << "a dead coil clears the live flag";
  }
}

TEST(FlowingFlags, WireToADeadLoadIsCleared) {
  HandState h;
  h.b.add("pwr1ph", "S");
  h.b.add("bulb", "B");
  h.b.wire("S:L", "B:L", "feed");
  TraceState& s = h.state();
  h.setWire("feed", live(220));
  s.loadVoltages.set("B", 0.05);
  flowingFlags(s);
  // 0.05 V across the bulb counts as dead. The live flag is cleared but the 220 V figure stays in
  // the record, so `v` alone must not be read as a sign that the wire is live.
  EXPECT_EQ(h.wire("feed"), (WireEnergy{.v = 220}));
}

TEST(VoltmeterLeads, NeverFlow) {
  HandState h;
  h.b.add("pwr1ph", "S");
  h.b.add("voltmeter", "VM");
  h.b.wire("S:L", "VM:+", "hot");
  h.b.wire("VM:-", "S:N", "cold");
  h.state();
  h.setWire("hot", WireEnergy{.live = true, .v = 220, .flowing = true});
  h.setWire("cold", WireEnergy{.neutral = true, .flowing = true});
  voltmeterLeads(h.state());
  // Only `flowing` is cleared; the live or neutral mark and the voltage stay as they were.
  EXPECT_EQ(h.wire("hot"), (WireEnergy{.live = true, .v = 220}));
  EXPECT_EQ(h.wire("cold"), ret());
}

TEST(DirectionAtLoads, SeriesLampsDirectTheWireBetweenThem) {
  HandState h;
  h.b.add("bulb", "B1");
  h.b.add("bulb", "B2");
  h.b.wire("B2:L", "B1:N", "mid");  // drawn backwards: from the second lamp
  // Both ends of "mid" are at 110 V, so the wire's own voltages give no direction. The drop across
  // each lamp does: B1 falls from 220 to 110 and current leaves at its N, B2 falls from 110 to 0
  // and current enters at its L.
  TraceState& s = h.state();
  h.node("B1:L", 220);
  h.node("B1:N", 110);
  h.node("B2:L", 110);
  h.node("B2:N", 0, true);
  h.setWire("mid", WireEnergy{.neutral = true, .flowing = true, .fromIsHigh = true});
  directionAtLoads(s);
  EXPECT_EQ(h.wire("mid").fromIsHigh, false) << "current runs from B1 into B2";
  EXPECT_TRUE(s.directedAtLoads.contains(&h.wire("mid")));
}

TEST(DirectionAtLoads, SkipsMiddleTerminalsAndLoadsWithoutDrop) {
  HandState h;
  h.b.add("tower_l", "T");
  h.b.add("bulb", "B");
  h.b.wire("X:1", "T:Y", "middle");
  h.b.wire("X:2", "B:L", "flat");
  TraceState& s = h.state();
  h.node("T:R", 24);
  // T:Y lies between other lamp terminals of the tower, so the difference of 12 V to T:R gives its
  // wire no direction. The bulb's drop is 220 - 219.6 = 0.4 V, too small to tell which end is
  // high.
  h.node("T:Y", 12);
  h.node("B:L", 220);
  h.node("B:N", 219.6);
  const WireEnergy before{.live = true, .flowing = true, .fromIsHigh = true};
  h.setWire("middle", before);
  h.setWire("flat", before);
  directionAtLoads(s);
  EXPECT_EQ(h.wire("middle"), before);
  EXPECT_EQ(h.wire("flat"), before);
}

TEST(DirectionAtLoads, WiresSharingARecordAreDirectedInWireOrder) {
  // Two wires with one id share a record; the later wire in wire order directs it last,
  // whatever the order of the lamp terminals they end on.
  HandState h;
  h.b.add("bulb", "B");
  h.b.wire("B:N", "X:1", "twin");  // leaves the lamp: fromIsHigh true
  h.b.wire("B:L", "X:2", "twin");  // enters the lamp: fromIsHigh false
  TraceState& s = h.state();
  h.node("B:L", 220);
  h.node("B:N", 0, true);
  h.setWire("twin", WireEnergy{.live = true, .flowing = true});
  // "B:N" comes first and sets true, then "B:L" sets false, which stays. Going through the lamp's
  // terminals as L and then N would end with true.
  directionAtLoads(s);
  EXPECT_EQ(h.wire("twin").fromIsHigh, false);
}

TEST(ReturnDirection, FollowsVoltageWithoutHopsElseHops) {
  HandState h;
  h.b.add("trm_r", "A");
  h.b.add("trm_r", "B");
  h.b.wire("A:T", "B:T", "byVolts");
  h.b.wire("B:T", "A:T", "byVoltsBack");
  h.b.wire("X:1", "X:2", "dead");
  h.b.wire("X:3", "X:4", "byHops");
  TraceState& s = h.state();
  h.node("A:T", 0);
  h.node("B:T", 12);
  // X:3 has 5 V and X:4 has no record, so voltage would make the from end high. The live hops, 4
  // against 2, make X:4 the high end, and the expected false shows that hops come before voltage.
  h.node("X:3", 5);
  h.liveHops({{"X:3", 4}, {"X:4", 2}});
  // All four wires start with true, so a false at the end must have been set by the phase.
  const WireEnergy flowingReturn{.neutral = true, .flowing = true, .fromIsHigh = true};
  for (const char* id : {"byVolts", "byVoltsBack", "dead", "byHops"}) h.setWire(id, flowingReturn);
  returnDirection(s);
  EXPECT_EQ(h.wire("byVolts").fromIsHigh, false);
  EXPECT_EQ(h.wire("byVoltsBack").fromIsHigh, true);
  EXPECT_EQ(h.wire("dead").fromIsHigh, true) << "0 V at both ends keeps the first direction";
  EXPECT_EQ(h.wire("byHops").fromIsHigh, false);
}

}  // namespace
}  // namespace korvane::trace
