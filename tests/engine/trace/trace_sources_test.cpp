// Supply seeding, the neutral search and the live search.
#include <gtest/gtest.h>

#include "data/catalog/catalog.h"
#include "engine/trace_power.h"
#include "trace_fixture.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;
using testing::kPhase380;
using testing::TraceRun;

// Phases up to 4 seed the supplies and run the searches. Stopping there keeps the seeded figures,
// such as 219.39 V, which the later nodal solve replaces on wired terminals with the rounded 219
// V.
constexpr int kAfterLiveSearch = 4;

// A failed ASSERT_NE returns from this helper, not from the test, so the fields aren't read
// through null but the caller goes on. The 1e-9 tolerance tells 219.39 from a rounded 219.
void expectNode(const NodeV* nv, double v, const char* label, double phase,
                std::optional<std::string> color, bool neutral, bool dc = false) {
  ASSERT_NE(nv, nullptr) << label;
  EXPECT_NEAR(nv->v, v, 1e-9) << label;
  EXPECT_EQ(nv->label, label);
  EXPECT_EQ(nv->phase, phase) << label;
  EXPECT_EQ(nv->phaseColor, color) << label;
  EXPECT_EQ(nv->neutral, neutral) << label;
  EXPECT_EQ(nv->dc, dc) << label;
  EXPECT_FALSE(nv->mnaOnly) << label;
}

// Lets callers pass the value getSourceVoltage returns. An empty optional becomes a null pointer,
// which the other overload reports; the address holds for the duration of the call.
void expectNode(const std::optional<NodeV>& nv, double v, const char* label, double phase,
                std::optional<std::string> color, bool neutral, bool dc = false) {
  expectNode(nv ? &*nv : nullptr, v, label, phase, std::move(color), neutral, dc);
}

TEST(TraceSources, LoneThreePhaseSupply) {
  CircuitBuilder b;
  b.add("pwr3ph", "S");
  const SolveResult r = tracePower(b.snapshot());
  const auto& n = r.nodeV();
  // The key order is part of the result, so it is compared too.
  EXPECT_EQ(n.keys(), (std::vector<std::string>{"S:L1", "S:L2", "S:L3", "S:N", "S:PE"}));
  expectNode(n.find("S:L1"), kPhase380, "L1", 0, "#dc2626", false);
  expectNode(n.find("S:L2"), kPhase380, "L2", 120, "#ca8a04", false);
  expectNode(n.find("S:L3"), kPhase380, "L3", 240, "#1d4ed8", false);
  expectNode(n.find("S:N"), 0, "N", 0, "#111827", true);
  expectNode(n.find("S:PE"), 0, "PE", 0, "#111827", true);
  EXPECT_NEAR(n.find("S:L1")->v, 219.39, 0.005);
  EXPECT_TRUE(r.compPower().empty());
  EXPECT_TRUE(r.faults().empty());
}

TEST(TraceSources, SupplyOffSeedsNothing) {
  CircuitBuilder b;
  b.add("pwr1ph", "S").state = "off";
  b.add("bulb", "B");
  b.wire("S:L", "B:L");
  b.wire("B:N", "S:N");
  const SolveResult r = tracePower(b.snapshot());
  EXPECT_TRUE(r.nodeV().empty());
  EXPECT_TRUE(r.compPower().empty());
  // Wires of a dead circuit still get entries, with default values throughout.
  for (const auto& [id, we] : r.wireEnergy()) {
    EXPECT_EQ(we, WireEnergy{}) << id;
  }
  EXPECT_EQ(r.wireEnergy().size(), 2u);
}

TEST(TraceSources, SupplyTerminalRecords) {
  CompInstance p1 = createComponent("pwr1ph", 0, 0);
  p1.props["voltage"] = "230V";
  CompInstance psu = createComponent("psu", 0, 0);
  psu.props["outputV"] = "abc";  // unreadable: the fallback 24 holds
  CompInstance bat = createComponent("battery", 0, 0);
  CompInstance gen = createComponent("generator", 0, 0);
  gen.props["voltage"] = 400;

  expectNode(getSourceVoltage(p1, "L"), 230, "L", 0, "#dc2626", false);
  // The raw record of a neutral terminal has no neutral flag and no colour. Seeding adds both, as
  // the record of S:N in the lone supply test shows.
  expectNode(getSourceVoltage(p1, "N"), 0, "N", 0, std::nullopt, false);
  expectNode(getSourceVoltage(psu, "+24V"), 24, "+24V", 0, "#dc2626", false, true);
  expectNode(getSourceVoltage(psu, "0V"), 0, "0V", 0, std::nullopt, false, true);
  expectNode(getSourceVoltage(bat, "+"), 12, "+12V", 0, "#dc2626", false, true);
  expectNode(getSourceVoltage(bat, "-"), 0, "0V", 0, std::nullopt, false, true);
  expectNode(getSourceVoltage(gen, "L3"), 400 / std::numbers::sqrt3, "L3", 240, "#1d4ed8", false);
  EXPECT_FALSE(getSourceVoltage(psu, "L")) << "the mains input is no source terminal";
  EXPECT_FALSE(getSourceVoltage(p1, "L1"));
  EXPECT_FALSE(getSourceVoltage(createComponent("bulb", 0, 0), "L"));

  // The changes to bat build on one another: the label follows the voltage, properties that aren't
  // an object fall back to 12 V, and the off state yields no record at all.
  bat.props["V"] = 1.5;
  EXPECT_EQ(getSourceVoltage(bat, "+")->label, "+1.5V");
  bat.props = "broken";
  EXPECT_EQ(getSourceVoltage(bat, "+")->label, "+12V");
  bat.state = "off";
  EXPECT_FALSE(getSourceVoltage(bat, "+"));
}

TEST(TraceSources, SeedsOfDcSourcesAndZeroVoltSupplies) {
  CircuitBuilder b;
  b.add("battery", "B");
  b.add("psu", "U");  // its mains input is dead, the output is seeded all the same
  b.add("pwr1ph", "Z").props["voltage"] = "0V";
  TraceRun t(b, kAfterLiveSearch);
  expectNode(t.node("B:+"), 12, "+12V", 0, "#dc2626", false, true);
  // Neutral seeds take their terminal id as label and drop the dc flag.
  expectNode(t.node("B:-"), 0, "-", 0, "#111827", true);
  expectNode(t.node("U:+24V"), 24, "+24V", 0, "#dc2626", false, true);
  expectNode(t.node("U:0V"), 0, "0V", 0, "#111827", true);
  EXPECT_EQ(t.node("U:L"), nullptr);
  // At 0 V even the line terminal counts as neutral, so Z:L goes to the neutral queue below and
  // not to the live one.
  expectNode(t.node("Z:L"), 0, "L", 0, "#111827", true);
  EXPECT_EQ(t.texts(t.s.liveQueue), (std::vector<std::string>{"B:+", "U:+24V"}));
  EXPECT_EQ(t.texts(t.s.neutralQueue),
            (std::vector<std::string>{"B:-", "U:0V", "Z:L", "Z:N", "Z:PE"}));
}

TEST(TraceSources, ShortedSupplyKeepsVoltageAndTurnsNeutral) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  // The neutral search crosses this wire from S:N and reaches S:L after one hop. It sets the flag
  // there but leaves the 220 V and the label in place.
  b.wire("S:L", "S:N");
  TraceRun t(b, kAfterLiveSearch);
  const NodeV* l = t.node("S:L");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->v, 220);
  EXPECT_TRUE(l->neutral);
  EXPECT_EQ(l->label, "L");
  EXPECT_EQ(t.neutralHop("S:L"), 1);
  EXPECT_TRUE(t.wire("w1").live);
  EXPECT_EQ(t.wire("w1").v, 220);
  // The complete solve has to get through the short as well.
  EXPECT_NO_THROW(tracePower(b.snapshot()));
}

// A contactor pole passes live and neutral only while the contactor is energized.
TEST(TraceSources, ContactorPolePassesOnlyWhenEnergized) {
  for (const bool energized : {true, false}) {
    SCOPED_TRACE(energized);
    CircuitBuilder b;
    b.add("pwr3ph", "S");
    b.add("cont_std", "K").energized = energized;
    b.wire("S:L1", "K:L1");
    // Sending the supply's N through the second pole lets one contactor show both searches at
    // once.
    b.wire("S:N", "K:L2");
    TraceRun t(b, kAfterLiveSearch);
    expectNode(t.node("K:L1"), kPhase380, "L1", 0, "#dc2626", false);
    expectNode(t.node("K:L2"), 0, "N", 0, "#111827", true);
    EXPECT_TRUE(t.wire("w1").live);
    EXPECT_TRUE(t.wire("w2").neutral);
    if (energized) {
      expectNode(t.node("K:T1"), kPhase380, "L1", 0, "#dc2626", false);
      expectNode(t.node("K:T2"), 0, "N", 0, "#111827", true);
      // Hops count from the supply terminal at 0: the wire to K:L1 is 1, the closed pole to K:T1
      // is 2.
      EXPECT_EQ(t.liveHop("K:T1"), 2);
      EXPECT_EQ(t.neutralHop("K:T2"), 2);
    } else {
      EXPECT_EQ(t.node("K:T1"), nullptr);
      EXPECT_EQ(t.node("K:T2"), nullptr);
      EXPECT_EQ(t.liveHop("K:T1"), std::nullopt);
    }
    // The third pole has no wire, so it stays empty even when the contactor is energized.
    EXPECT_EQ(t.node("K:T3"), nullptr);
  }
}

TEST(TraceSources, LiveStopsAtALoad) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("bulb", "B");
  b.add("tb2x2", "T");
  b.add("bulb", "C");
  b.wire("S:L", "B:L");
  b.wire("B:N", "T:1");  // the far side of the lamp leads on to a block and a second lamp
  b.wire("T:3", "C:L");
  b.wire("C:N", "S:N");
  TraceRun t(b, kAfterLiveSearch);
  expectNode(t.node("B:L"), 220, "L", 0, "#dc2626", false);
  EXPECT_EQ(t.node("B:N"), nullptr);
  EXPECT_EQ(t.liveHop("B:N"), 2) << "the far side gets a hop but no record";
  EXPECT_EQ(t.node("T:1"), nullptr);
  EXPECT_EQ(t.node("T:3"), nullptr);
  // The wire is expected to differ from a default entry in the neutral flag alone, although
  // neither of its ends has a record.
  EXPECT_EQ(t.wire("w2"), (WireEnergy{.neutral = true})) << "marked as a return wire";
  EXPECT_FALSE(t.wire("w3").live);
  // The second lamp's neutral side comes from the supply's N.
  expectNode(t.node("C:N"), 0, "N", 0, "#111827", true);
  EXPECT_EQ(t.node("C:L"), nullptr);
  EXPECT_TRUE(t.wire("w4").neutral);
}

// The neutral passes through pass-through types only: a terminal block carries it, a
// lamp does not.
TEST(TraceSources, NeutralPassesThroughPassThroughTypesOnly) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("tb2x2", "T");
  b.add("bulb", "B");
  b.wire("S:N", "T:2");
  b.wire("T:4", "B:N");
  TraceRun t(b, kAfterLiveSearch);
  // S:N to T:2 is hop 1, the block's pass to T:4 is 2 and the wire to B:N is 3. T:1 isn't joined
  // to that pair, and the lamp holds the neutral back from B:L.
  EXPECT_EQ(t.neutralHop("T:2"), 1);
  EXPECT_EQ(t.neutralHop("T:4"), 2);
  EXPECT_EQ(t.neutralHop("B:N"), 3);
  EXPECT_TRUE(t.node("B:N")->neutral);
  EXPECT_EQ(t.node("B:L"), nullptr);
  EXPECT_EQ(t.node("T:1"), nullptr);
}

TEST(TraceSources, WiresToMissingComponentsAndTerminals) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("bulb", "B");
  // No component has the id ghost, so just the wire ends carry the search across it. The terminal
  // still gets a record and a hop.
  b.wire("S:L", "ghost:X");
  b.wire("ghost:X", "B:L");
  b.wire("S:N", "S:nowhere");
  b.wire("B:N", "B:N");  // both ends on one terminal
  b.wire("S:L", "B:L");  // parallel to the path through the missing component
  TraceRun t(b, kAfterLiveSearch);
  expectNode(t.node("ghost:X"), 220, "L", 0, "#dc2626", false);
  EXPECT_EQ(t.liveHop("ghost:X"), 1);
  EXPECT_EQ(t.node("B:L")->v, 220);
  EXPECT_TRUE(t.node("S:nowhere")->neutral);
  EXPECT_TRUE(t.wire("w2").live);

  // Two solves of the same circuit must agree in every node record and wire entry, and in the
  // order of the node keys.
  const SolveResult r1 = tracePower(b.snapshot());
  const SolveResult r2 = tracePower(b.snapshot());
  EXPECT_EQ(r1.nodeV().keys(), r2.nodeV().keys());
  for (const auto& [key, nv] : r1.nodeV()) EXPECT_EQ(nv, r2.nodeV().at(key)) << key;
  for (const auto& [id, we] : r1.wireEnergy()) EXPECT_EQ(we, r2.wireEnergy().at(id)) << id;
}

}  // namespace
}  // namespace korvane
