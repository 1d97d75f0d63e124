// Whole solves: wire flow, load power and readings of small circuits.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/trace_power.h"
#include "support/circuit_builder.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;

// Readings such as _measV are written to the builder's own components, so some tests drop the
// result and look at b.comp afterwards.
SolveResult solve(CircuitBuilder& b) { return tracePower(b.snapshot()); }

const WireEnergy& wire(const SolveResult& r, const char* id) { return r.wireEnergy().at(id); }

TEST(TracePowerFlow, LampOnSinglePhaseSupply) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("bulb", "B");
  b.wire("S:L", "B:L", "feed");
  b.wire("B:N", "S:N", "back");
  const SolveResult r = solve(b);
  // 60 / 220 rounds to 0.27 A, and 0.27 x 220 = 59.4 W gives 0.059 kW: the power follows from the
  // rounded current, not from the lamp's 60 W.
  EXPECT_EQ(r.compPower().at("B"), (CompPower{0.059, 0.27, 220, "ok"}));
  EXPECT_TRUE(wire(r, "feed").live);
  EXPECT_TRUE(wire(r, "back").neutral);
  for (const char* id : {"feed", "back"}) {
    EXPECT_TRUE(wire(r, id).flowing) << id;
    EXPECT_EQ(wire(r, id).fromIsHigh, true) << id << ": from the supply round to its N";
  }
}

TEST(TracePowerFlow, SwitchInFrontOfALamp) {
  for (const bool closed : {false, true}) {
    CircuitBuilder b;
    b.add("pwr1ph", "S");
    b.add("sw1w_1g", "Q").state = closed ? "on" : "off";
    b.add("bulb", "B");
    b.wire("S:L", "Q:L", "feed");
    b.wire("Q:SW", "B:L", "lamp");
    b.wire("B:N", "S:N", "back");
    const SolveResult r = solve(b);
    EXPECT_TRUE(wire(r, "feed").live) << closed;
    EXPECT_EQ(wire(r, "feed").flowing, closed);
    // An open switch leaves the lamp without any power entry, not with one of zeros.
    EXPECT_EQ(r.compPower().contains("B"), closed);
    if (closed) {
      EXPECT_TRUE(wire(r, "lamp").live);
      for (const char* id : {"feed", "lamp", "back"}) {
        EXPECT_TRUE(wire(r, id).flowing) << id;
        EXPECT_EQ(wire(r, id).fromIsHigh, true) << id;
      }
    } else {
      // The last wire does end at the supply's N, but with the switch open it isn't marked as
      // neutral.
      for (const char* id : {"lamp", "back"}) {
        EXPECT_FALSE(wire(r, id).live) << id;
        EXPECT_FALSE(wire(r, id).neutral) << id;
        EXPECT_FALSE(wire(r, id).flowing) << id;
      }
    }
  }
}

TEST(TracePowerFlow, CoilWireFlowsOnlyWithAReturn) {
  for (const bool withReturn : {true, false}) {
    CircuitBuilder b;
    b.add("pwr1ph", "S");
    b.add("cont_std", "K");
    b.wire("S:L", "K:A1", "coil");
    if (withReturn) b.wire("K:A2", "S:N", "ret");
    const SolveResult r = solve(b);
    EXPECT_EQ(wire(r, "coil").flowing, withReturn);
    // Without a return the coil wire isn't even live, unlike the wire to an open switch, which is
    // live without flowing.
    EXPECT_EQ(wire(r, "coil").live, withReturn);
  }
}

TEST(TracePowerFlow, VoltmeterLeadsNeverFlow) {
  CircuitBuilder b;
  b.add("pwr3ph", "S");
  b.add("voltmeter", "VN");
  b.add("voltmeter", "VL");
  b.wire("S:L1", "VN:+", "hot");
  b.wire("VN:-", "S:N", "cold");
  b.wire("S:L1", "VL:+");
  b.wire("VL:-", "S:L2");
  const SolveResult r = solve(b);
  for (const auto& [id, w] : r.wireEnergy()) EXPECT_FALSE(w.flowing) << id;
  EXPECT_TRUE(wire(r, "hot").live);
  EXPECT_TRUE(wire(r, "cold").neutral);
  EXPECT_EQ(b.comp("VN").props.at("_measV"), 219);
  EXPECT_EQ(b.comp("VL").props.at("_measV"), 0) << "two lines of one supply";
}

TEST(TracePowerFlow, ThreePhaseMotorLoadPercentage) {
  struct Case {
    Json loadPct;
    CompPower want;
  };
  // Half of 1.5 kW is 0.75 kW. A load of 200 counts as 150, which gives 1.5 x 1.5 = 2.25 kW and
  // three times the first case's current, 3 x 1.457 = 4.37 A. Text that isn't a number gives zero
  // power and current, yet the motor keeps its entry and its 380 V.
  const Case cases[] = {{50, {0.75, 1.46, 380}}, {200, {2.25, 4.37, 380}}, {"abc", {0, 0, 380}}};
  for (const Case& c : cases) {
    CircuitBuilder b;
    b.add("pwr3ph", "S");
    CompInstance& m = b.add("mot3ph", "M");
    m.props["kW"] = 1.5;
    m.props["loadPct"] = c.loadPct;
    b.wire("S:L1", "M:U");
    b.wire("S:L2", "M:V");
    b.wire("S:L3", "M:W");
    const SolveResult r = solve(b);
    EXPECT_EQ(r.motorRotation().at("M"), "FWD");
    EXPECT_EQ(r.compPower().at("M"), c.want) << c.loadPct;
  }
}

TEST(TracePowerFlow, TowerLightOnAPowerSupplyUnit) {
  CircuitBuilder b;
  b.add("psu", "P").state = "on";
  b.add("tower_dc", "T");
  b.wire("P:+24V", "T:R");
  b.wire("P:+24V", "T:G");
  b.wire("T:COM", "P:0V");
  const SolveResult r = solve(b);
  // 0.42 A x 24 V = 10.08 W, rounded to 0.01 kW for both lamps on the one COM.
  EXPECT_EQ(r.compPower().at("T"), (CompPower{0.01, 0.42, 24}));
}

TEST(TracePowerFlow, TwoMotorsOnOneDrive) {
  // The drive's power is the sum of the motors behind it, 1.5 + 1.5 = 3 kW, and must be the same
  // whether the drive comes before or after them in the component list.
  for (const bool driveFirst : {true, false}) {
    CircuitBuilder b;
    b.add("pwr3ph", "S");
    auto addDrive = [&] {
      CompInstance& d = b.add("vfd", "D");
      d.state = "on";
      d.props["freqOut"] = 50;
    };
    if (driveFirst) addDrive();
    for (const char* id : {"M1", "M2"}) {
      b.add("mot3ph", id).props["kW"] = 1.5;
      for (const char* t : {"U", "V", "W"}) {
        // With the drive added last, these wires name a component that doesn't exist yet; they
        // refer to it by id.
        b.wire(std::string("D:") + t, std::string(id) + ":" + t);
      }
    }
    if (!driveFirst) addDrive();
    b.wire("S:L1", "D:L1");
    b.wire("S:L2", "D:L2");
    b.wire("S:L3", "D:L3");
    const SolveResult r = solve(b);
    EXPECT_EQ(r.compPower().at("D"), (CompPower{3, 4.8, 379})) << driveFirst;
    EXPECT_DOUBLE_EQ(r.compPower().at("M1").volts, 379);
  }
}

TEST(TracePowerFlow, AmmeterAndCurrentTransformerReadings) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("ammeter", "A");
  b.add("bulb", "B");
  b.wire("S:L", "A:+");
  b.wire("A:-", "B:L");
  b.wire("B:N", "S:N");
  b.add("ct", "CT");
  b.add("heater", "H").props["W"] = 931.5;
  b.add("ammeter", "OnCt");
  b.wire("S:L", "CT:P1");
  b.wire("CT:P2", "H:L");
  b.wire("H:N", "S:N");
  b.wire("CT:S1", "OnCt:+");
  b.wire("OnCt:-", "CT:S2");
  solve(b);
  EXPECT_EQ(b.comp("A").props.at("_measI"), 0.27);
  // The transformer keeps the primary current unrounded, 931.5 / 220 = 4.234 A. The ammeter on its
  // secondary shows that same current rounded to two decimals, 4.23, not one scaled down by a
  // ratio.
  const double primary = b.comp("CT").props.at("_primaryI").get<double>();
  EXPECT_NEAR(primary, 4.234, 0.001);
  EXPECT_EQ(b.comp("OnCt").props.at("_measI"), std::round(primary * 100) / 100);

  b.wires.erase(b.wires.begin() + 1);  // the ammeter's "-" unwired
  solve(b);
  // The first solve left 0.27 on the component, so the second has to overwrite it with 0 once the
  // circuit is open.
  EXPECT_EQ(b.comp("A").props.at("_measI"), 0.0);
}

TEST(TracePowerFlow, IlluminatedPushButtonNeedsAReturn) {
  for (const bool withReturn : {true, false}) {
    CircuitBuilder b;
    b.add("pwr1ph", "S");
    b.add("pb_led_g", "P");
    b.wire("S:L", "P:A1");
    if (withReturn) b.wire("P:A2", "S:N");
    solve(b);
    // The property is written in both cases; at() would throw if the solve left it out.
    EXPECT_EQ(b.comp("P").props.at("lampOn"), withReturn);
  }
}

TEST(TracePowerFlow, FanCoilSpeed) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  CompInstance& f = b.add("fancoil", "F");
  f.props["speed"] = 3;
  b.wire("S:L", "F:L");
  b.wire("F:N", "S:N");
  const SolveResult r = solve(b);
  // 2.27 x 3/5 = 1.36 is rounded to 1.4 A, and 1.4 x 220 = 308 W gives 0.31 kW.
  EXPECT_EQ(r.compPower().at("F"), (CompPower{0.31, 1.4, 220})) << "3/5 of 2.27 A";
}

TEST(TracePowerFlow, UndefinedDivisionsNeverLeaveNonFiniteFigures) {
  // A 0.3 V supply: the motor and the tower lamp read 0.3 V, which rounds to 0 V; the
  // fan coil on the mains supply has no speed steps.
  CircuitBuilder b;
  b.add("pwr1ph", "Low").props["voltage"] = "0.3V";
  b.add("mot1ph", "M").props["kW"] = 0.001;
  b.add("tower_l", "T");
  b.wire("Low:L", "M:L");
  b.wire("M:N", "Low:N");
  b.wire("Low:L", "T:R");
  b.wire("T:N", "Low:N");
  b.add("pwr1ph", "S");
  b.add("fancoil", "F").props["maxSpeeds"] = 0;
  b.wire("S:L", "F:L");
  b.wire("F:N", "S:N");
  const SolveResult r = solve(b);
  // Each of these would divide by zero, by the rounded voltage or by the number of speed steps;
  // the entry must remain and its current be 0.
  for (const char* id : {"M", "T", "F"}) {
    ASSERT_TRUE(r.compPower().contains(id)) << id;
    EXPECT_EQ(r.compPower().at(id).amps, 0) << id;
  }
  for (const auto& [id, p] : r.compPower()) {
    EXPECT_TRUE(std::isfinite(p.kw) && std::isfinite(p.amps) && std::isfinite(p.volts)) << id;
  }
}

TEST(TracePowerFlow, FiguresPastTheDoubleRangeLeaveFiniteAndStillLive) {
  // Supply voltages that are, or through the nodal solve become, too large for a double.
  const struct {
    const char* supply;
    const char* key;
    const char* line;
    const char* back;
    Json volts;
  } cases[] = {
      {"battery", "V", "+", "-", 1e308},
      {"pwr1ph", "voltage", "L", "N", std::string(400, '9') + "V"},
      {"pwr3ph", "voltage", "L1", "N", 1.7976931348623157e308},
  };
  // A string of 400 nines is beyond the largest double, about 1.8e308, while the other two
  // voltages still fit and are near that limit. Voltages are Json because one supply here takes
  // text and the others numbers.
  for (const auto& tc : cases) {
    CircuitBuilder b;
    b.add(tc.supply, "S").props[tc.key] = tc.volts;
    b.add("bulb", "B");
    b.wire(std::string("S:") + tc.line, "B:L");
    b.wire("B:N", std::string("S:") + tc.back);
    const SolveResult r = solve(b);
    for (const auto& [key, nv] : r.nodeV()) EXPECT_TRUE(std::isfinite(nv.v)) << tc.supply << key;
    for (const auto& [id, w] : r.wireEnergy()) EXPECT_TRUE(std::isfinite(w.v)) << tc.supply << id;
    for (const auto& [id, p] : r.compPower()) {
      EXPECT_TRUE(std::isfinite(p.kw) && std::isfinite(p.amps) && std::isfinite(p.volts))
          << tc.supply << id;
    }
    const NodeV* feed = r.nodeV().find("B:L");
    ASSERT_NE(feed, nullptr) << tc.supply;
    // Finite alone isn't enough: replacing an overflow with 0 would pass the loops above but lose
    // the live feed.
    EXPECT_GT(feed->v, 0) << tc.supply << ": an overflow keeps its sign";
  }
}

}  // namespace
}  // namespace korvane
