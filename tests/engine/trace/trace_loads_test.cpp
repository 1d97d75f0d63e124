// Load power, meter readings and push-button lamps on hand-filled working states.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/trace/trace_phases.h"
#include "hand_state.h"

namespace korvane::trace {
namespace {

// A three-phase motor with all windings wired and live at 219.39 V, 380 V across.
struct LiveMotor : HandState {
  explicit LiveMotor(const char* type = "mot3ph", double loadV = 380) {
    CompInstance& m = b.add(type, "M");
    m.props["kW"] = 1.5;
    // A default percentage on the new component would hide the case where the property is missing,
    // so it is removed and tests set it when they need it.
    m.props.erase("loadPct");
    for (const TermDef& t : m.terms()) b.wire("S:" + t.id, "M:" + t.id);
  }
  // The terminal voltages and the load voltage are set apart, so a test can pair live windings
  // with a load voltage too small to count. The first state() call is made here, after the wires
  // are complete.
  void energize(double loadV) {
    TraceState& s = state();
    for (const TermDef& t : b.comp("M").terms()) node("M:" + t.id, 219.39);
    s.loadVoltages.set("M", loadV);
  }
};

TEST(LoadPower, ThreePhaseMotorFollowsItsLoadPercentage) {
  struct Case {
    Json loadPct;  // null: no "loadPct" property
    CompPower want;
  };
  // A missing percentage means full load, but an unreadable one means 0. At 380 V the full 1.5 kW
  // draws 1500 / (1.732 x 380 x 0.85 x 0.92) = 2.914, shown as 2.91 A; 200 is cut to 150 %, which
  // gives 2.25 kW and 4.37 A.
  const Case cases[] = {
      {nullptr, {1.5, 2.91, 380}}, {50, {0.75, 1.46, 380}},
      {200, {2.25, 4.37, 380}},  // limited to 150 %
      {"abc", {0, 0, 380}},      // unreadable: no load
      {-20, {0, 0, 380}},
  };
  for (const Case& c : cases) {
    LiveMotor h;
    if (!c.loadPct.is_null()) h.b.comp("M").props["loadPct"] = c.loadPct;
    h.energize(380);
    loadPower(h.state());
    const CompPower* p = h.state().compPower.find("M");
    ASSERT_NE(p, nullptr) << c.loadPct;
    EXPECT_DOUBLE_EQ(p->kw, c.want.kw) << c.loadPct;
    EXPECT_DOUBLE_EQ(p->amps, c.want.amps) << c.loadPct;
    EXPECT_DOUBLE_EQ(p->volts, c.want.volts) << c.loadPct;
    EXPECT_EQ(p->status, "ok");
  }
}

TEST(LoadPower, MotorNeedsEveryWindingWiredAndLive) {
  LiveMotor h;
  h.b.wires.pop_back();  // W unwired
  h.energize(380);
  loadPower(h.state());
  // A motor that does not run gets no entry at all, not one with zeros.
  EXPECT_FALSE(h.state().compPower.contains("M"));

  LiveMotor low;
  low.energize(0.05);  // a load voltage of 0.05 V does not count
  loadPower(low.state());
  EXPECT_FALSE(low.state().compPower.contains("M"));
}

TEST(LoadPower, SinglePhaseMotorUsesTheSolvedCurrent) {
  HandState h;
  CompInstance& m = h.b.add("mot1ph", "M");
  m.props["kW"] = 0.75;
  m.props["loadPct"] = 50;
  h.b.wire("S:L", "M:L");
  h.b.wire("S:N", "M:N");
  TraceState& s = h.state();
  h.node("M:L", 220);
  h.node("M:N", 0, true);
  s.loadVoltages.set("M", 220);
  s.loadCurrents.set("M", 4.0);
  loadPower(s);
  const CompPower& p = s.compPower.at("M");
  // The solved 4 A is scaled by the 50 % load to 2 A. The power follows from that current, 4 x 220
  // x 0.85 x 0.92 x 0.5 = 344 W, and not from the rating, which would give 375 W.
  EXPECT_DOUBLE_EQ(p.amps, 2.0);
  EXPECT_NEAR(p.kw, 4.0 * 220 * 0.85 * 0.92 * 0.5 / 1000, 1e-12);

  // Half of 0.75 kW at 220 V is 375 / (220 x 0.85 x 0.92) = 2.18, so 2.2 A. The second run
  // replaces the motor's earlier entry.
  s.loadCurrents.set("M", 0.0005);  // no solved current: from the rating, to 0.1 A
  loadPower(s);
  EXPECT_DOUBLE_EQ(s.compPower.at("M").amps, 2.2);
  EXPECT_DOUBLE_EQ(s.compPower.at("M").kw, 0.375);
}

// A two-terminal load wired and energized at `volts`, with the solved current.
struct LiveLoad : HandState {
  // The first terminal is made live and the second neutral. An `amps` of 0 leaves the solved
  // current unset, so the phase has to find the current by other means.
  LiveLoad(const char* type, double volts, double amps) {
    CompInstance& c = b.add(type, "X");
    const auto& t = c.terms();
    b.wire("S:L", "X:" + t[0].id);
    b.wire("S:N", "X:" + t[1].id);
    TraceState& s = state();
    node("X:" + t[0].id, volts);
    node("X:" + t[1].id, 0, true);
    s.loadVoltages.set("X", volts);
    if (amps > 0) s.loadCurrents.set("X", amps);
  }
  CompPower power() {
    loadPower(state());
    const CompPower* p = state().compPower.find("X");
    // A load without an entry comes back as -1 with status "none", which no expected value in
    // these tests equals.
    return p ? *p : CompPower{-1, -1, -1, "none"};
  }
};

TEST(LoadPower, OrdinaryLoads) {
  // 60 / 220 = 0.2727 A is shown as 0.27, and the power uses that rounded figure: 0.27 x 220 =
  // 59.4 W gives 0.059 kW, not 0.06.
  EXPECT_EQ(LiveLoad("bulb", 220, 60.0 / 220).power(), (CompPower{0.059, 0.27, 220}));
  EXPECT_EQ(LiveLoad("ledtube", 219.6, 0).power(), (CompPower{0.018, 0.08, 220}));
  EXPECT_EQ(LiveLoad("heater", 220, 1000.0 / 220).power(), (CompPower{1, 4.55, 220}));
  EXPECT_EQ(LiveLoad("sol_dc", 24, 0.4).power(), (CompPower{0.01, 0.4, 24}));
  EXPECT_EQ(LiveLoad("plt_red", 219.39, 0.219).power(), (CompPower{0.005, 0.22, 219}));
  // 12 x 8.5 = 102 W is expected as 0.1 kW, so less fine steps apply here than for the bulb.
  EXPECT_EQ(LiveLoad("starter_m", 12, 8.5).power(), (CompPower{0.1, 8.5, 12}));

  HandState unwired;  // its "N" has no wire
  unwired.b.add("bulb", "X");
  unwired.b.wire("S:L", "X:L");
  unwired.node("X:L", 220);
  unwired.state().loadVoltages.set("X", 220);
  loadPower(unwired.state());
  EXPECT_FALSE(unwired.state().compPower.contains("X"));
}

TEST(LoadPower, FluorescentFittingNeedsItsLatch) {
  LiveLoad h("fluoro", 220, 0.16);
  EXPECT_EQ(h.power().status, "none");
  h.b.comp("X").props["_latched"] = true;
  // 0.16 x 220 = 35.2 W would give 0.035, so the expected 0.036 kW is not simply volts times amps.
  EXPECT_EQ(h.power(), (CompPower{0.036, 0.16, 220}));
}

TEST(LoadPower, FanCoilScalesWithItsSpeed) {
  struct Case {
    Json speed;
    Json maxSpeeds;
    double amps;
  };
  // 500 W at 220 V: 2.27 A at full speed.
  const Case cases[] = {{3, 5, 1.4},  {9, 5, 2.3}, {0, 5, 0.5}, {"2.9", 5, 0.9},
                        {5, 10, 1.1}, {3, 0, 0},   {3, 0.5, 0}, {3, -4, 0}};
  for (const Case& c : cases) {
    LiveLoad h("fancoil", 220, 0);
    h.b.comp("X").props["speed"] = c.speed;
    h.b.comp("X").props["maxSpeeds"] = c.maxSpeeds;
    const CompPower p = h.power();
    EXPECT_DOUBLE_EQ(p.amps, c.amps) << c.speed << " of " << c.maxSpeeds;
    // The power comes from the rounded current: 220 x 1.4 = 308 W gives 0.31 kW.
    EXPECT_DOUBLE_EQ(p.kw, std::round(220 * c.amps / 10) / 100) << c.speed << " of " << c.maxSpeeds;
  }
}

TEST(LoadPower, TowerLightCountsItsLitLamps) {
  HandState h;
  h.b.add("psu", "P");
  h.b.add("tower_dc", "T");
  h.b.wire("P:+24V", "T:R");
  h.b.wire("P:+24V", "T:G");
  h.b.wire("T:COM", "P:0V");
  TraceState& s = h.state();
  h.node("T:R", 24);
  h.node("T:G", 24);
  h.node("T:COM", 0, true);
  loadPower(s);
  // Two lit lamps take 10 W together, and 10 / 24 = 0.417 is shown as 0.42 A.
  EXPECT_EQ(s.compPower.at("T"), (CompPower{0.01, 0.42, 24}));

  // The entry of the first run is removed by hand, so that the check below can only find one
  // written by the second run.
  s.compPower.clear();
  h.node("T:COM", 24);  // a live return: nothing lights
  loadPower(s);
  EXPECT_FALSE(s.compPower.contains("T"));

  HandState unwired;  // "N" without a record: nothing lights
  unwired.b.add("tower_l", "T");
  unwired.node("T:R", 219);
  loadPower(unwired.state());
  EXPECT_FALSE(unwired.state().compPower.contains("T"));
}

TEST(LoadPower, UndefinedDivisionsGiveZeroAmperes) {
  // A motor at 0.3 V rounds to 0 V; a tower lamp at 0.4 V likewise; a fan coil with no
  // speed steps. Each gives 0 A, and nothing non-finite leaves the phase.
  LiveMotor motor;
  // 0.3 V is enough for the motor to count as energized, unlike 0.05 V, but it rounds to 0 V. The
  // rated 1.5 kW stays, while a division by that 0 would give an infinite current.
  motor.energize(0.3);
  loadPower(motor.state());
  EXPECT_EQ(motor.state().compPower.at("M"), (CompPower{1.5, 0, 0}));

  HandState single;
  single.b.add("mot1ph", "M");
  single.b.wire("S:L", "M:L");
  single.b.wire("S:N", "M:N");
  single.node("M:L", 0.3);
  single.state().loadVoltages.set("M", 0.3);
  loadPower(single.state());
  EXPECT_EQ(single.state().compPower.at("M").amps, 0);

  HandState tower;
  tower.b.add("tower_l", "T");
  tower.node("T:R", 0.4);
  tower.node("T:N", 0, true);
  loadPower(tower.state());
  EXPECT_EQ(tower.state().compPower.at("T"), (CompPower{0.005, 0, 0}));

  LiveLoad fan("fancoil", 220, 0);
  fan.b.comp("X").props["maxSpeeds"] = "0";
  EXPECT_EQ(fan.power(), (CompPower{0, 0, 220}));

  // The elements of a braced list in a range-for must all have one type, so the pointers to the
  // derived LiveMotor and LiveLoad are cast to the base.
  for (HandState* h :
       {static_cast<HandState*>(&motor), &single, &tower, static_cast<HandState*>(&fan)}) {
    for (const auto& [id, p] : h->state().compPower) {
      EXPECT_TRUE(std::isfinite(p.kw) && std::isfinite(p.amps) && std::isfinite(p.volts)) << id;
    }
  }
}

TEST(LoadPower, DriveDrawsThePowerOfTheMotorsOnItsOutputs) {
  // The drive's figure depends on the motors' power, so the result must be the same whether the
  // drive comes before or after them among the components.
  for (const bool driveFirst : {true, false}) {
    HandState h;
    if (driveFirst) h.b.add("vfd", "D").state = "on";
    for (const char* id : {"M1", "M2"}) {
      h.b.add("mot3ph", id).props["kW"] = 1.5;
      for (const char* t : {"U", "V", "W"})
        h.b.wire(std::string("D:") + t, std::string(id) + ":" + t);
    }
    h.b.add("mot3ph", "Elsewhere").props["kW"] = 4;
    for (const char* t : {"U", "V", "W"})
      h.b.wire(std::string("S:L1"), std::string("Elsewhere:") + t);
    if (!driveFirst) h.b.add("vfd", "D").state = "on";
    TraceState& s = h.state();
    // The phase finds a drive's motors through the joined nets, which are built here from the
    // wires. "Elsewhere" hangs on S:L1 and shares no net with D, so its 4 kW must not be counted.
    for (const WireData& w : h.b.wires)
      s.nets.unite(s.key(w.from.id, w.from.tid), s.key(w.to.id, w.to.tid));
    s.driveOut["D"] = DriveOut{.output = 219, .inputLive = true};
    for (const char* id : {"M1", "M2", "Elsewhere"}) {
      for (const char* t : {"U", "V", "W"}) h.node(std::string(id) + ":" + t, 219);
      s.loadVoltages.set(id, 379);
    }
    loadPower(s);
    // 3 kW is the sum of the two motors at 1.5 kW. The current is not their sum, which would be 2
    // x 2.92 = 5.84 A.
    EXPECT_EQ(s.compPower.at("D"), (CompPower{3, 4.8, 379})) << driveFirst;
    EXPECT_DOUBLE_EQ(s.compPower.at("M1").amps, 2.92);
  }
}

TEST(MeterReadings, AmmetersCurrentTransformersAndVoltmeters) {
  HandState h;
  h.b.add("pwr3ph", "S");
  h.b.add("ammeter", "A");     // in series with a lamp
  h.b.add("ammeter", "Open");  // "-" unwired
  h.b.add("ct", "CT");
  h.b.add("ammeter", "OnCt");     // on the transformer's secondary
  h.b.add("voltmeter", "V1");     // L1 to N
  h.b.add("voltmeter", "V12");    // L1 to L2 of one supply
  h.b.add("voltmeter", "Loose");  // one lead
  h.b.wire("S:L1", "A:+");
  h.b.wire("A:-", "B:L");
  h.b.wire("S:L1", "Open:+");
  h.b.wire("CT:S1", "OnCt:+");
  h.b.wire("OnCt:-", "CT:S2");
  h.b.wire("S:L1", "V1:+");
  h.b.wire("V1:-", "S:N");
  h.b.wire("S:L1", "V12:+");
  h.b.wire("V12:-", "S:L2");
  h.b.wire("S:L1", "Loose:+");
  TraceState& s = h.state();
  for (const char* k : {"V1:+", "V12:+", "V12:-", "Loose:+"}) h.node(k, 219.39);
  h.node("V1:-", 0, true);
  s.loadCurrents.set("A", 0.2727);
  // "Open" is given a current although its "-" has no wire; the reading of 0 shows that both leads
  // must be connected.
  s.loadCurrents.set("Open", 0.2727);
  s.loadCurrents.set("CT", -4.234);
  // 99 is a decoy: an ammeter on a transformer's secondary shows the transformer's current, 4.234
  // rounded to 4.23. The sign of -4.234 is dropped in both readings.
  s.loadCurrents.set("OnCt", 99);
  meterReadings(s);
  // at() throws when the key is missing, so a reading that was never written cannot pass as null.
  auto prop = [&](const char* id, const char* key) { return h.b.comp(id).props.at(key); };
  EXPECT_EQ(prop("A", "_measI"), 0.27);
  EXPECT_EQ(prop("Open", "_measI"), 0.0);
  EXPECT_EQ(prop("CT", "_primaryI"), 4.234);
  EXPECT_EQ(prop("OnCt", "_measI"), 4.23);
  EXPECT_EQ(prop("V1", "_measV"), 219);
  EXPECT_EQ(prop("V12", "_measV"), 0);
  EXPECT_EQ(prop("Loose", "_measV"), 0);
}

TEST(PushButtonLamps, LightAcrossLiveAndNeutral) {
  HandState h;
  h.b.add("pb_led_g", "G");                                 // A1 live, A2 neutral
  h.b.add("pb_led_r", "R");                                 // A2 live, A1 neutral
  h.b.add("pb_led_g", "NoReturn");                          // A2 without a record
  h.b.add("pb_led_g", "Dead");                              // A2 at 0 V but not neutral
  h.b.add("pb_grn", "Lit").props["illuminated"] = true;     // lit by its property
  h.b.add("pb_grn", "Plain");                               // not illuminated
  h.b.add("pb_grn", "Text").props["illuminated"] = "true";  // only the value true counts
  for (const char* id : {"G", "NoReturn", "Dead", "Lit", "Plain", "Text"}) {
    h.node(std::string(id) + ":A1", 24);
  }
  for (const char* id : {"G", "Lit", "Plain", "Text"}) h.node(std::string(id) + ":A2", 0, true);
  h.node("R:A1", 0, true);
  h.node("R:A2", 220);
  h.node("Dead:A2", 0);
  pushButtonLamps(h.state());
  // A missing `lampOn` comes back as null, which tells a button the phase did not touch ("Plain",
  // "Text") from one it switched off ("NoReturn", "Dead").
  auto lamp = [&](const char* id) { return h.b.comp(id).props.value("lampOn", Json()); };
  EXPECT_EQ(lamp("G"), true);
  EXPECT_EQ(lamp("R"), true);
  EXPECT_EQ(lamp("NoReturn"), false);
  EXPECT_EQ(lamp("Dead"), false);
  EXPECT_EQ(lamp("Lit"), true);
  EXPECT_EQ(lamp("Plain"), Json());
  EXPECT_EQ(lamp("Text"), Json());
}

}  // namespace
}  // namespace korvane::trace
