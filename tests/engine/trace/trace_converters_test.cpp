// Drives, sensor outputs, PLC inputs, transformers and DC choppers, and the run-time
// properties they leave on their components.
#include <gtest/gtest.h>

#include "engine/trace_power.h"
#include "trace_fixture.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;
using testing::kPhase380;
using testing::TraceRun;

// A 380 V three-phase supply "S" wired to the inputs of a drive "D" that is "on".
CircuitBuilder driveCircuit(bool withL3 = true) {
  CircuitBuilder b;
  b.add("pwr3ph", "S");
  b.add("vfd", "D").state = "on";
  b.wire("S:L1", "D:L1");
  b.wire("S:L2", "D:L2");
  // Without this wire the drive has two of its three phases, which is how the missing-phase test
  // gets a dead input. With it the supply wires are w1 to w3, so the first wire a test adds is w4.
  if (withL3) b.wire("S:L3", "D:L3");
  return b;
}

// The expected voltage is 219.39 V times the limited freqOut over the limited freqMax, rounded to
// whole volts. With 10, 20 and 50, the 10 is raised to 20 and 219.39 x 20 / 50 = 87.76 gives 88.
// With 25, -10 and 0.5, freqMax becomes 1, freqOut is cut to 1, and 1 / 1 gives the full 219.
TEST(TraceDrives, OutputVoltageFollowsFrequency) {
  struct Case {
    Json freqOut, freqMin, freqMax;
    double out;
  };
  const Case cases[] = {
      {25, 5, 50, 110},      // 219.39 x 0.5
      {50, 5, 50, 219},      //
      {70, 5, 50, 219},      // limited to freqMax
      {25, 60, 50, 219},     // freqMin above freqMax: freqMax wins
      {10, 20, 50, 88},      // raised to freqMin
      {"fast", 5, 0, 219},   // unreadable and zero take the fallback 50
      {25, -10, 0.5, 219},   // freqMax raised to 1, negative freqMin to 0
      {25, "abc", 100, 55},  // unreadable freqMin counts as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freqOut.dump() + " " + c.freqMin.dump() + " " + c.freqMax.dump());
    // Each case gets a new circuit, because the trace writes its results into the component's own
    // property map, where they would still stand in the next case. `d` sees the results since the
    // snapshot leads back to the builder's components.
    CircuitBuilder b = driveCircuit();
    CompInstance& d = b.comp("D");
    d.props["freqOut"] = c.freqOut;
    d.props["freqMin"] = c.freqMin;
    d.props["freqMax"] = c.freqMax;
    tracePower(b.snapshot());
    EXPECT_EQ(d.props["_vOutPh"], c.out);
    EXPECT_EQ(d.props["_inputLive"], true);
  }
}

TEST(TraceDrives, OutputsCarryTheLinePhases) {
  CircuitBuilder b = driveCircuit();
  b.comp("D").props["freqOut"] = 25;
  b.add("tb2x2", "T");
  b.wire("D:U", "T:1");
  // Five phases end with trace::drives, so the state is read before sensor outputs, transformers
  // or choppers can add to it.
  TraceRun t(b, 5);
  EXPECT_EQ(t.s.driveOutput("D"), 110);
  EXPECT_TRUE(t.s.driveInputLive("D"));
  const char* colors[] = {"#dc2626", "#ca8a04", "#1d4ed8"};
  const char* outputs[] = {"D:U", "D:V", "D:W"};
  for (int i = 0; i < 3; ++i) {
    const NodeV* nv = t.node(outputs[i]);
    ASSERT_NE(nv, nullptr) << outputs[i];
    EXPECT_EQ(nv->v, 110);
    EXPECT_EQ(nv->label, "L" + std::to_string(i + 1));
    EXPECT_EQ(nv->phase, 120 * i);
    EXPECT_EQ(nv->phaseColor, colors[i]);
    EXPECT_FALSE(nv->neutral || nv->dc || nv->mnaOnly);
    EXPECT_EQ(t.liveHop(outputs[i]), 2) << "inputs are one hop from the supply";
  }
  // The output walk follows wires, not the conducting pairs of what it reaches.
  EXPECT_EQ(t.node("T:1")->v, 110);
  EXPECT_EQ(t.node("T:1")->label, "L1");
  EXPECT_EQ(t.liveHop("T:1"), 3);
  EXPECT_EQ(t.node("T:3"), nullptr);
  // The whole record is compared, so `flowing` must still be false here. The sensor and
  // transformer walks tested below differ: they set it on their wires at once.
  EXPECT_EQ(t.wire("w4"), (WireEnergy{.live = true, .v = 110}));
}

TEST(TraceDrives, MissingPhaseAndStoppedDrive) {
  CircuitBuilder b = driveCircuit(false);
  CompInstance& d = b.comp("D");
  tracePower(b.snapshot());
  EXPECT_EQ(d.props["_inputLive"], false);
  EXPECT_EQ(d.props["_vOutPh"], 0);
  // The same circuit is solved again to look at the result itself. A drive with a dead input
  // leaves D:U without a record, which is not the same as a record of 0 V, while its `_vOutPh`
  // property does read 0.
  const SolveResult r = tracePower(b.snapshot());
  EXPECT_FALSE(r.nodeV().contains("D:U"));

  // A stopped drive keeps the figures of its last run.
  d.props["_vOutPh"] = 77;
  // 77 is a figure this circuit would not produce, since the run above gave 0. Finding it again
  // shows that the property was left alone and not worked out anew.
  d.state = "off";
  tracePower(b.snapshot());
  EXPECT_EQ(d.props["_vOutPh"], 77);
  EXPECT_EQ(d.props["_inputLive"], false);
}

// A 24 V supply unit feeding sensor "X"; its output is wired to a terminal block.
TEST(TraceSensors, OutputsByKindAndState) {
  struct Case {
    const char* type;
    const char* state;
    std::optional<double> out;  // none: the output is left untouched
    bool neutral;
  };
  // An npn sensor writes its output in both states: 24 V when off and a neutral 0 V when on. A pnp
  // sensor gives 24 V when on and writes nothing when off, so that row holds nullopt, not 0.
  const Case cases[] = {
      {"prox_npn", "off", 24, false}, {"prox_npn", "on", 0, true},
      {"photo_npn", "on", 0, true},   {"prox_pnp", "on", 24, false},
      {"photo_pnp", "on", 24, false}, {"prox_pnp", "off", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.state);
    CircuitBuilder b;
    b.add("psu", "P");
    b.add(c.type, "X").state = c.state;
    b.add("tb2x2", "T");
    b.wire("P:+24V", "X:+");
    b.wire("X:OUT", "T:1");
    TraceRun t(b, 6);
    if (!c.out) {
      EXPECT_EQ(t.node("X:OUT"), nullptr);
      EXPECT_EQ(t.node("T:1"), nullptr);
      EXPECT_EQ(t.wire("w2"), WireEnergy{});
      continue;
    }
    for (const char* key : {"X:OUT", "T:1"}) {
      const NodeV* nv = t.node(key);
      ASSERT_NE(nv, nullptr) << key;
      EXPECT_EQ(nv->v, *c.out) << key;
      EXPECT_EQ(nv->label, "SENSOR") << key;
      EXPECT_EQ(nv->neutral, c.neutral) << key;
    }
    // Live hops are counted even when the output is a neutral 0 V: the supply is 0, X:+ is 1,
    // X:OUT is 2 and T:1 is 3.
    EXPECT_EQ(t.liveHop("X:OUT"), 2);
    EXPECT_EQ(t.liveHop("T:1"), 3);
    EXPECT_EQ(t.wire("w2"),
              (WireEnergy{.live = !c.neutral, .v = *c.out, .neutral = c.neutral, .flowing = true}));
    EXPECT_EQ(t.node("T:3"), nullptr);
  }
}

TEST(TraceSensors, UnsuppliedSensorDoesNothing) {
  CircuitBuilder b;
  b.add("prox_npn", "X");
  const SolveResult r = tracePower(b.snapshot());
  EXPECT_TRUE(r.nodeV().empty());
}

TEST(TracePlc, InputReading) {
  CircuitBuilder b;
  b.add("psu", "P");
  b.add("tb2x2", "T");
  b.add("plc_screen", "A");
  b.add("plc_screen", "B");
  b.add("plc_screen", "C");
  b.wire("P:+24V", "A:IN");
  // T:1 carries no voltage, so B is wired but dead and reads 0. C has no wire at all and gets
  // null, which keeps "no signal" apart from "not connected".
  b.wire("T:1", "B:IN");
  tracePower(b.snapshot());
  EXPECT_EQ(b.comp("A").props["_inV"], 24);
  // Json compares 24 and 24.0 as equal, so the whole-number type needs a check of its own.
  EXPECT_TRUE(b.comp("A").props["_inV"].is_number_integer());
  EXPECT_EQ(b.comp("B").props["_inV"], 0);
  EXPECT_TRUE(b.comp("C").props["_inV"].is_null());
  EXPECT_TRUE(b.comp("C").props.contains("_inV"));
}

// A 380 V supply "S" and transformer "X" with H1 on L1 and H2 on `h2`.
struct TxCase {
  const char* type;
  const char* h2;  // supply terminal for H2, or "" for unwired
  Json secondary;
  // Voltage across the primary in whole volts: 219 from L1 to N, 380 from L1 to L2.
  double vin;
  bool primaryLive, secondaryLive, dirError;
  double x1;  // voltage of X1, 0 when it gets no record
};

// A step-down type refuses 400 V from a 219 V primary, and a step-up type refuses 24 V; both then
// set the direction error and leave the secondary dead with the primary still live. The test is
// not a strict comparison of the rounded figures, because the fallback 220 passes as step-down
// from 219.
TEST(TraceTransformers, PrimaryDirectionAndSecondary) {
  const TxCase cases[] = {
      {"tx_stepdown", "N", 24, 219, true, true, false, 24},
      {"tx_stepdown", "L2", 24, 380, true, true, false, 24},
      {"tx_stepdown", "N", "218V", 219, true, true, false, 218},
      {"tx_stepdown", "N", 400, 219, true, false, true, 0},
      {"tx_stepdown", "N", "abc", 219, true, true, false, 220},  // fallback 220
      {"tx_stepup", "N", 24, 219, true, false, true, 0},
      {"tx_stepup", "N", 400, 219, true, true, false, 400},
      {"tx_stepup", "L2", 400, 380, true, true, false, 400},
      {"tx_stepdown", "", 24, 219, false, false, false, 0},  // only H1 wired
  };
  for (const TxCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " H2=" + c.h2 + " sec=" + c.secondary.dump());
    CircuitBuilder b;
    b.add("pwr3ph", "S");
    CompInstance& x = b.add(c.type, "X");
    x.props["secondary"] = c.secondary;
    b.wire("S:L1", "X:H1");
    // With H2 unwired, `_vinActual` still reads 219 but `_primaryLive` is false, so the voltage
    // figure alone does not tell whether the primary has a closed circuit.
    if (*c.h2) b.wire(std::string("S:") + c.h2, "X:H2");
    const SolveResult r = tracePower(b.snapshot());
    EXPECT_EQ(x.props["_vinActual"], c.vin);
    EXPECT_EQ(x.props["_primaryLive"], c.primaryLive);
    EXPECT_EQ(x.props["_secondaryLive"], c.secondaryLive);
    EXPECT_EQ(x.props["_dirError"], c.dirError);
    const NodeV* x1 = r.nodeV().find("X:X1");
    const NodeV* x2 = r.nodeV().find("X:X2");
    // A dead or refused secondary leaves both terminals without records; X2 does not become
    // neutral on its own.
    if (c.x1 == 0) {
      EXPECT_EQ(x1, nullptr);
      EXPECT_EQ(x2, nullptr);
      continue;
    }
    ASSERT_TRUE(x1 && x2);
    EXPECT_EQ(x1->v, c.x1);
    EXPECT_EQ(x1->label, "CTX");
    EXPECT_FALSE(x1->neutral);
    EXPECT_EQ(*x2, (NodeV{.label = "CTXN", .neutral = true}));
  }
}

TEST(TraceTransformers, SecondaryAndReturnWalks) {
  CircuitBuilder b;
  b.add("pwr3ph", "S");
  b.add("tx_stepdown", "X").props["secondary"] = 24;
  b.add("tb2x2", "T");
  b.wire("S:L1", "X:H1");
  b.wire("S:N", "X:H2");
  b.wire("X:X1", "T:1");
  b.wire("X:X2", "T:2");
  b.wire("T:2", "S:PE");  // already neutral: keeps its record
  TraceRun t(b, 8);
  const trace::TransformerOut* tx = t.s.transformer("X");
  ASSERT_NE(tx, nullptr);
  EXPECT_EQ(tx->secondaryV, 24);
  // X1 stands at 3, two past the primary terminal at 1, whereas a drive output is one past its
  // input.
  EXPECT_EQ(t.liveHop("X:X1"), 3);
  EXPECT_EQ(t.liveHop("T:1"), 4);
  EXPECT_EQ(*t.node("T:1"), (NodeV{.v = 24, .label = "CTX"}));
  EXPECT_EQ(t.wire("w3"), (WireEnergy{.live = true, .v = 24, .flowing = true}));
  // T:2 was reached by the neutral search from the supply's PE before the transformer ran.
  EXPECT_EQ(t.node("T:2")->label, "N");
  EXPECT_EQ(t.wire("w4"), (WireEnergy{.neutral = true, .flowing = true}));
  EXPECT_EQ(t.wire("w5"), (WireEnergy{.neutral = true, .flowing = true}));
  EXPECT_EQ(t.node("T:3"), nullptr);
}

TEST(TraceChoppers, InputTestAndOutput) {
  struct Case {
    Json batteryV;
    Json outputV;
    bool live;
    double vin, out;
  };
  // The voltage between the inputs must be above 1 V. Without `outputV` the output is 24 V
  // whatever the input, so 1.6 V in, shown rounded as 2, still gives 24 V out.
  const Case cases[] = {
      {24, nullptr, true, 24, 24},
      {48, "12V", true, 48, 12},
      {1, nullptr, false, 1, 0},  // exactly 1 V is too little
      {1.6, nullptr, true, 2, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batteryV.dump());
    CircuitBuilder b;
    b.add("battery", "B").props["V"] = c.batteryV;
    CompInstance& ch = b.add("dc_chopper", "C");
    if (!c.outputV.is_null()) ch.props["outputV"] = c.outputV;
    b.add("tb2x2", "T");
    b.wire("B:+", "C:Vin+");
    b.wire("B:-", "C:Vin-");
    b.wire("C:Vout-", "T:1");
    TraceRun t(b, 9);
    EXPECT_EQ(t.s.chopper("C")->outputLive, c.live);
    EXPECT_EQ(t.s.chopper("C")->vin, c.vin);
    if (!c.live) {
      EXPECT_EQ(t.node("C:Vout+"), nullptr);
      EXPECT_EQ(t.node("T:1"), nullptr);
      continue;
    }
    EXPECT_EQ(*t.node("C:Vout+"), (NodeV{.v = c.out, .label = "CHOP", .dc = true}));
    EXPECT_EQ(*t.node("C:Vout-"), (NodeV{.label = "CHOPN", .dc = true, .neutral = true}));
    // The return walk passes on `dc` and `neutral` but not the label: T:1 has none, while C:Vout-
    // is labelled CHOPN.
    EXPECT_EQ(*t.node("T:1"), (NodeV{.dc = true, .neutral = true}));
    EXPECT_EQ(t.wire("w3"), (WireEnergy{.neutral = true, .flowing = true}));
    EXPECT_EQ(t.liveHop("C:Vout+"), 3);
  }

  CircuitBuilder b;
  b.add("battery", "B");
  b.add("dc_chopper", "C");
  b.wire("B:+", "C:Vin+");  // Vin- unwired
  tracePower(b.snapshot());
  // One wired input is not enough for an output, yet `_vinV` reports the battery's 12 V, much as
  // the transformer with an open H2 does.
  EXPECT_EQ(b.comp("C").props["_outputLive"], false);
  EXPECT_EQ(b.comp("C").props["_vinV"], 12);
}

TEST(TraceChoppers, InputAcrossTwoTerminalsPastTheDoubleRangeReadsZero) {
  // Both inputs read infinity; their difference is undefined, not a live input.
  CircuitBuilder b;
  // 400 nines are close to 1e400, beyond the largest double of about 1.8e308. The value is given
  // as text, and infinity minus infinity is not a number, so the expected 0 needs a case of its
  // own.
  b.add("battery", "B1").props["V"] = std::string(400, '9');
  b.add("battery", "B2").props["V"] = std::string(400, '9');
  b.add("dc_chopper", "C");
  b.wire("B1:+", "C:Vin+");
  b.wire("B2:+", "C:Vin-");
  tracePower(b.snapshot());
  EXPECT_EQ(b.comp("C").props["_outputLive"], false);
  EXPECT_EQ(b.comp("C").props["_vinV"], 0);
}

TEST(TraceConverters, BrokenPropertyMapsNeverThrow) {
  CircuitBuilder b = driveCircuit();
  // Each property map here has a type other than object: text, array, number and null. The phases
  // must read and write such a map without the exception that Json raises for keyed access on the
  // wrong type.
  b.comp("D").props = "broken";
  b.add("tx_stepdown", "X").props = Json::array();
  b.add("dc_chopper", "C").props = 5;
  b.add("plc_screen", "P").props = nullptr;
  b.wire("S:L1", "X:H1");
  b.wire("S:N", "X:H2");
  // Declared outside the macro, because ASSERT_NO_THROW runs its statement in an inner scope and
  // the result is needed afterwards.
  SolveResult r;
  ASSERT_NO_THROW(r = tracePower(b.snapshot()));
  EXPECT_EQ(r.nodeV().at("D:U").v, 219);  // every figure at its fallback
  EXPECT_EQ(r.nodeV().at("X:X1").v, 220);
  // The text is compared whole, which shows that the drive's results were not written over it. A
  // keyed lookup would throw here, while on the null map of P it is allowed.
  EXPECT_EQ(b.comp("D").props, "broken");
  EXPECT_TRUE(b.comp("P").props["_inV"].is_null());
}

}  // namespace
}  // namespace korvane
