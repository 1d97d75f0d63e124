/*
 * Drives the over/under-voltage and phase-failure behaviours pass by pass over small circuits
 * whose terminal voltages are set by hand. Results are read from the returned delta, from the
 * component and from the store. The fixture keeps circuit and store from one pass to the next, so
 * the order of calls matters: a phase has to be seen live in one pass before its loss in a later
 * one counts as a drop. The last test calls the drop detection directly, with its own wires,
 * voltages and liveness map.
 */
#include "engine/behaviors/voltage_monitor_behavior.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "behavior_fixture.h"
#include "behavior_test_util.h"
#include "engine/behaviors/phase_monitor.h"

namespace korvane {
namespace {

using testing::BehaviorFixture;
using ::testing::ElementsAre;
using testing::faultTexts;
using ::testing::IsEmpty;

// Shared by the tests and handed to each fixture by address, so they must outlive the fixtures.
// What a relay remembers between passes sits in the fixture's store, not here.
const OvuvBehavior kOvuv;
const PhaseFailBehavior kPhaseFail;

// An empty fault list also means that the pass must change nothing.
struct OvuvCase {
  double volts;
  const char* status;
  std::vector<std::string> faults;
};

// A voltage equal to a setpoint is still ok: 250 and 200 pass. The judgement uses the unrounded
// value and the text the rounded one, so 199.6 is below 200 and faults although the message reads
// 200V.
TEST(Ovuv, JudgesTheVoltageAtLAgainstBothSetpoints) {
  const OvuvCase cases[] = {
      {230, "ok", {}},
      {250, "ok", {}},
      {200, "ok", {}},
      {251, "ov", {"err \u26A1 Over/Under V: OVERVOLTAGE \u2014 251V exceeds setpoint (250V)"}},
      {199.6, "uv", {"err \u26A1 Over/Under V: UNDERVOLTAGE \u2014 200V below setpoint (200V)"}},
  };
  for (const OvuvCase& c : cases) {
    SCOPED_TRACE(c.volts);
    // A new fixture for each voltage keeps the status of one case out of the next.
    BehaviorFixture f({&kOvuv});
    f.circuit.add("ovuv", "r");
    f.live("r:L", c.volts);
    f.neutral("r:N");
    const StateDelta d = f.pass();
    const bool fault = !c.faults.empty();
    EXPECT_EQ(faultTexts(d), c.faults);
    EXPECT_EQ(d.changedAny(), fault) << "the catalogue relay starts normal and de-energized";
    if (fault) {
      EXPECT_EQ(d.states.at("r"), "fault");
      EXPECT_TRUE(d.energized.at("r"));
    }
    const CompInstance& r = f.circuit.comp("r");
    EXPECT_EQ(r.props["_ovuvStatus"], c.status);
    // The status has to reach the store as well as the component.
    EXPECT_EQ(f.store.get("r")["_ovuvStatus"], c.status);
    EXPECT_EQ(r.props["_measV"], Json(std::llround(c.volts)));
    EXPECT_TRUE(r.props["_measV"].is_number_integer());
  }
}

TEST(Ovuv, UnsuppliedRelayIsOffAndReturnsToNormal) {
  BehaviorFixture f({&kOvuv});
  CompInstance& r = f.circuit.add("ovuv", "r");
  // Starting from a stale fault and an energized coil makes both corrections appear in the delta.
  r.state = "fault";
  r.energized = true;
  f.live("r:L", 300);  // live L, but N has no voltage record
  StateDelta d = f.pass();
  EXPECT_THAT(faultTexts(d), IsEmpty());
  EXPECT_EQ(d.states.at("r"), "normal");
  EXPECT_FALSE(d.energized.at("r"));
  EXPECT_EQ(r.props["_ovuvStatus"], "off");
  // The reading is still taken without a neutral. 300 V would exceed the default setpoint, yet an
  // unsupplied relay is off and reports no fault.
  EXPECT_EQ(r.props["_measV"], 300);

  // The opposite case: N is present but L is dead. 0 V is below the lower setpoint, but it counts
  // as no supply and not as undervoltage.
  f.dead("r:L");
  f.neutral("r:N");
  d = f.pass();
  EXPECT_EQ(r.props["_ovuvStatus"], "off");
  EXPECT_EQ(r.props["_measV"], 0);
}

TEST(Ovuv, UnnamedRelayAndOwnSetpoints) {
  BehaviorFixture f({&kOvuv});
  CompInstance& r = f.circuit.add("ovuv", "r");
  r.name = "";
  // A setpoint may be text with a unit: "240V" is read as 240, so 240.5 V exceeds it and is shown
  // rounded as 241V.
  r.props["ovSet"] = "240V";
  r.props["uvSet"] = 0;  // takes the default 200
  f.live("r:L", 240.5);
  f.neutral("r:N");
  EXPECT_THAT(
      faultTexts(f.pass()),
      ElementsAre("err \u26A1 OV/UV Relay: OVERVOLTAGE \u2014 241V exceeds setpoint (240V)"));
  // Goes straight from overvoltage to undervoltage on the same relay, with no normal pass between,
  // and the new fault is still reported.
  f.live("r:L", 150);
  EXPECT_THAT(
      faultTexts(f.pass()),
      ElementsAre("err \u26A1 OV/UV Relay: UNDERVOLTAGE \u2014 150V below setpoint (200V)"));
}

// A phase-failure relay supplied on L1 to L3 whose outputs feed a three-phase motor.
struct RelayOnSupply : BehaviorFixture {
  // The arguments name the motor terminals reached from T1, T2 and T3 in that order, so exchanging
  // two of them gives a wrong phase sequence.
  explicit RelayOnSupply(const char* t1 = "U", const char* t2 = "V", const char* t3 = "W",
                         const char* motorType = "mot3ph")
      : BehaviorFixture({&kPhaseFail}) {
    circuit.add("pwr3ph", "src");
    circuit.add("phase_fail", "pf");
    circuit.add(motorType, "m");
    for (const char* p : {"L1", "L2", "L3"}) {
      circuit.wire(std::string("src:") + p, std::string("pf:") + p);
      // A supply terminal counts as live only with both a wire and a voltage, so each gets both.
      live(std::string("pf:") + p, 230);
    }
    circuit.wire("pf:T1", std::string("m:") + t1);
    circuit.wire(std::string("m:") + t2, "pf:T2");  // the relay at the second end
    circuit.wire("pf:T3", std::string("m:") + t3);
  }
};

TEST(PhaseFail, DropIsReportedUntilThePhaseReturns) {
  RelayOnSupply f;
  // This healthy pass records the phases as live; without it the loss of L3 below would not be a
  // drop.
  StateDelta d = f.pass();
  EXPECT_THAT(faultTexts(d), IsEmpty());
  EXPECT_EQ(f.circuit.comp("pf").state, "normal");
  EXPECT_TRUE(f.circuit.comp("pf").energized) << "healthy relay holds its output";

  f.dead("pf:L3");
  // The fault text comes back on every pass while the phase is down, but the state change is
  // requested only on the first.
  for (int pass = 0; pass < 2; ++pass) {
    d = f.pass();
    EXPECT_THAT(
        faultTexts(d),
        ElementsAre("err Phase Failure: Phase failure detected \u2014 check wiring and Reset"));
    EXPECT_EQ(f.circuit.comp("pf").state, "fault");
    EXPECT_FALSE(f.circuit.comp("pf").energized);
  }
  EXPECT_EQ(d.changed.size(), 0u) << "no request once the relay already shows the fault";

  // The returning voltage alone clears the fault and energizes the relay again.
  f.live("pf:L3", 230);
  d = f.pass();
  EXPECT_THAT(faultTexts(d), IsEmpty());
  EXPECT_EQ(f.circuit.comp("pf").state, "normal");
  EXPECT_TRUE(f.circuit.comp("pf").energized);
}

TEST(PhaseFail, ResetForgetsADeadPhase) {
  RelayOnSupply f;
  f.pass();
  f.dead("pf:L2");
  EXPECT_THAT(faultTexts(f.pass()), ::testing::SizeIs(1));
  // With the liveness map emptied, L2 is a phase that was never seen live, so its 0 V is no longer
  // a drop.
  f.store.set("pf", "_phLive", Json::object());
  EXPECT_THAT(faultTexts(f.pass()), IsEmpty());
}

// The sequence needs no earlier pass, as it follows from the wiring alone. A conveyor is judged
// like a three-phase motor: U, V, W passes and U, W, V faults.
TEST(PhaseFail, JudgesThePhaseSequenceFromTheMotorWiring) {
  EXPECT_THAT(faultTexts(RelayOnSupply("V", "U", "W").pass()),
              ElementsAre("err Phase Failure: Wrong phase sequence \u2014 check wiring and Reset"));
  EXPECT_THAT(faultTexts(RelayOnSupply("U", "V", "W", "conveyor").pass()), IsEmpty());
  EXPECT_THAT(faultTexts(RelayOnSupply("U", "W", "V", "conveyor").pass()), ::testing::SizeIs(1));
  EXPECT_THAT(faultTexts(RelayOnSupply("L", "N", "PE", "mot1ph").pass()), IsEmpty())
      << "not a three-phase motor";

  RelayOnSupply dropped("V", "U", "W");
  dropped.pass();
  dropped.dead("pf:L1");
  EXPECT_THAT(
      faultTexts(dropped.pass()),
      ElementsAre("err Phase Failure: Phase failure detected \u2014 check wiring and Reset"))
      << "the sequence is not judged while a phase is down";
}

TEST(PhaseFail, FirstWireAtAnOutputDecides) {
  RelayOnSupply f("V", "U", "W");
  // An earlier wire at T1 that leads elsewhere hides the wrong motor wiring.
  f.circuit.add("tb2x2", "t");
  // Both wires go in front of the motor wires, so T1 and T2 are seen to lead to the terminal
  // block. The second has the relay at its far end, so the search must look at both ends of a
  // wire.
  f.circuit.wires.insert(f.circuit.wires.begin(), WireData{"x", {"pf", "T1"}, {"t", "1"}});
  f.circuit.wires.insert(f.circuit.wires.begin(), WireData{"y", {"t", "2"}, {"pf", "T2"}});
  EXPECT_THAT(faultTexts(f.pass()), IsEmpty());
}

TEST(DetectPhaseDrop, UpdatesLivenessUpToTheDroppedTerminal) {
  testing::CircuitBuilder circuit;
  const CompInstance& pf = circuit.add("phase_fail", "pf");
  OrderedMap<NodeV> nodeV;
  // T3 gets neither wire nor voltage and must come out as not live.
  for (const char* t : {"L1", "L2", "L3", "T1"}) {
    circuit.wire(std::string("pf:") + t, "x:1");
    nodeV.set(std::string("pf:") + t, NodeV{.v = 230});
  }
  nodeV.set("pf:T2", NodeV{.v = 230});  // a voltage without a wire is not live
  Json live = nullptr;                  // anything but a map starts afresh
  EXPECT_EQ(detectPhaseDrop(pf, circuit.wires, nodeV, live), std::nullopt);
  EXPECT_EQ(
      live,
      (Json{{"L1", true}, {"L2", true}, {"L3", true}, {"T1", true}, {"T2", false}, {"T3", false}}));

  // L1 reads 0 V but was already marked not live, so it is passed over. L2 was live and has lost
  // its record, so it is returned. L3 is lost too, but the search has stopped by then.
  nodeV.erase("pf:L2");
  nodeV.erase("pf:L3");
  nodeV.set("pf:L1", NodeV{.v = 0});
  live["L1"] = false;
  EXPECT_EQ(detectPhaseDrop(pf, circuit.wires, nodeV, live), "L2");
  EXPECT_EQ(live["L1"], false);
  EXPECT_EQ(live["L2"], true) << "a dropped phase is found again on the next pass";
  EXPECT_EQ(live["L3"], true) << "terminals after the drop are left as they were";
}

}  // namespace
}  // namespace korvane
