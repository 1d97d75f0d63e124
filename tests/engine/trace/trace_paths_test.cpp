// Complete paths, nets, load voltages, motor rotation and the nodal solve (phases 11
// to 16), on circuits run through the earlier phases.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "data/catalog/catalog.h"
#include "engine/trace/trace_phases.h"
#include "engine/trace/trace_types.h"
#include "engine/trace_power.h"
#include "engine/union_find.h"
#include "random_circuit.h"
#include "trace_fixture.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;
using testing::kPhase380;
using testing::TraceRun;

// Runs phases 1 to `lastPhase` (10 to 16 beyond the fixture's nine).
class PathsRun {
 public:
  // The fixture takes the circuit through phases 1 to 9, and the loop then applies the later ones
  // to the same state, so a test that stops early sees the state before the remaining phases
  // change it. It all happens in the constructor, so a test has to finish its circuit first.
  explicit PathsRun(CircuitBuilder& b, int lastPhase = 16) : run_(b, 9) {
    using Phase = void (*)(trace::TraceState&);
    static constexpr Phase kPhases[] = {
        trace::firstDirection, trace::completePaths, trace::nets,      trace::driveLineVoltage,
        trace::nodalLoads,     trace::motorRotation, trace::nodalSolve};
    // Entry 0 is phase 10, so lastPhase 13 runs entries 0 to 3 and ends with driveLineVoltage. The
    // table ends at phase 16; a larger lastPhase would index past it.
    for (int phase = 10; phase <= lastPhase; ++phase) kPhases[phase - 10](run_.s);
  }

  trace::TraceState& s() { return run_.s; }
  bool energized(std::string_view id) const { return run_.s.energizedLoads.contains(id); }
  // An empty result means that no voltage was recorded, which differs from a recorded 0: comparing
  // with 0 fails when the entry is absent.
  std::optional<double> loadV(std::string_view id) const {
    const double* v = run_.s.loadVoltages.find(id);
    return v ? std::optional<double>(*v) : std::nullopt;
  }
  // The rotation entry: none for no entry, "none" for an entry without a direction.
  std::string rotation(std::string_view id) const {
    const auto* r = run_.s.motorRotation.find(id);
    if (!r) return "no entry";
    return r->value_or("none");
  }
  const NodeV* node(std::string_view key) const { return run_.s.nodeV.find(key); }

 private:
  TraceRun run_;
};

// The load is the second component added, so it sits at comps[1]. Tests rely on this to put
// another load in its place under the same id, which keeps both wires valid.
CircuitBuilder lampOn(const char* supply, const char* line, const char* neutral) {
  CircuitBuilder b;
  b.add(supply, "S");
  b.add("bulb", "H");
  b.wire(std::string("S:") + line, "H:L");
  b.wire("H:N", std::string("S:") + neutral);
  return b;
}

TEST(CompletePaths, LampOnASupplyLiesOnAPathBackToItsNeutral) {
  CircuitBuilder b = lampOn("pwr1ph", "L", "N");
  PathsRun p(b, 11);
  EXPECT_EQ(p.s().pathStarts, std::vector<std::string>{"S:L"});
  EXPECT_TRUE(p.s().returnTerminals.contains("S:N"));
  EXPECT_TRUE(p.s().returnTerminals.contains("S:PE"));
  EXPECT_TRUE(p.energized("H"));

  PathsRun solved(b);
  EXPECT_NEAR(*solved.loadV("H"), 220, 1e-6);
  EXPECT_GT(solved.s().loadCurrents.at("H"), 0.27);
}

TEST(CompletePaths, GeneratorLampIsEnergizedByItsVoltageOnly) {
  CircuitBuilder b = lampOn("generator", "L1", "N");
  // A generator gives neither a path start nor a return terminal, so the lamp isn't energized
  // after phase 11 and becomes so in a later phase, once it has a voltage.
  PathsRun paths(b, 11);
  EXPECT_TRUE(paths.s().pathStarts.empty());
  EXPECT_TRUE(paths.s().returnTerminals.empty());
  EXPECT_FALSE(paths.energized("H"));

  PathsRun solved(b);
  EXPECT_NEAR(*solved.loadV("H"), 219, 1e-6);  // the rounded phase source
  EXPECT_TRUE(solved.energized("H"));
}

TEST(CompletePaths, TransformerSecondaryStartsAndEndsPaths) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  // The secondary forms its own loop from T:X1 through the lamp to T:X2 and shares no wire with
  // the supply, so the lamp needs a path start at the transformer itself.
  b.add("tx_stepdown", "T").props["secondary"] = 24;
  b.add("plt_blu", "H");
  b.wire("S:L", "T:H1");
  b.wire("T:H2", "S:N");
  b.wire("T:X1", "H:+");
  b.wire("H:-", "T:X2");
  PathsRun p(b);
  EXPECT_EQ(p.s().pathStarts, (std::vector<std::string>{"S:L", "T:X1"}));
  EXPECT_TRUE(p.s().returnTerminals.contains("T:X2"));
  EXPECT_TRUE(p.energized("H"));
  EXPECT_NEAR(*p.loadV("H"), 24, 1e-6);
}

TEST(CompletePaths, ChopperOutputStartsAndEndsPaths) {
  CircuitBuilder b;
  b.add("psu", "U");
  b.add("dc_chopper", "C").props["outputV"] = 12;
  b.add("plt_blu", "H");
  b.wire("U:+24V", "C:Vin+");
  b.wire("C:Vin-", "U:0V");
  b.wire("C:Vout+", "H:+");
  b.wire("H:-", "C:Vout-");
  PathsRun p(b);
  EXPECT_EQ(p.s().pathStarts, (std::vector<std::string>{"U:+24V", "C:Vout+"}));
  EXPECT_TRUE(p.s().returnTerminals.contains("U:0V"));
  EXPECT_TRUE(p.s().returnTerminals.contains("C:Vout-"));
  EXPECT_TRUE(p.energized("H"));
  EXPECT_NEAR(*p.loadV("H"), 12, 1e-6);
}

// Windings wired to supply terminals ("" leaves a winding unwired).
struct MotorCase {
  const char* name;
  const char* type;
  std::array<const char*, 3> feeds;
  std::string rotation;
  double loadV;
  std::size_t reached;  // windings a complete-path walk reached
  bool energized;       // a path reached every winding, or the motor has a line voltage
};

// The labels are read as a cycle: L2, L3, L1 is L1, L2, L3 turned by one place and still runs
// forward, while exchanging two labels reverses it. Three different labels outside both cycles
// give "?" but keep the 380 V, whereas a repeated or missing label leaves the motor without a
// direction at 0 V.
TEST(MotorRotation, SupplyLabelsOnTheWindings) {
  const MotorCase cases[] = {
      {"forward", "mot3ph", {"S:L1", "S:L2", "S:L3"}, "FWD", 380, 3, true},
      {"forward shifted", "mot3ph", {"S:L2", "S:L3", "S:L1"}, "FWD", 380, 3, true},
      {"two phases swapped", "mot3ph", {"S:L1", "S:L3", "S:L2"}, "REV", 380, 3, true},
      {"two windings on one phase", "mot3ph", {"S:L1", "S:L1", "S:L3"}, "none", 0, 3, true},
      {"one winding unwired", "mot3ph", {"S:L1", "S:L2", ""}, "none", 0, 2, false},
      {"labels in no known order", "mot3ph", {"S:L1", "S:L2", "P:L"}, "?", 380, 3, true},
      {"numbered windings", "mot_dahl", {"S:L1", "S:L2", "S:L3"}, "FWD", 380, 3, true},
      {"numbered windings swapped", "mot_dahl", {"S:L3", "S:L2", "S:L1"}, "REV", 380, 3, true},
  };
  for (const MotorCase& c : cases) {
    SCOPED_TRACE(c.name);
    CircuitBuilder b;
    b.add("pwr3ph", "S");
    b.add("pwr1ph", "P");
    CompInstance& m = b.add(c.type, "M");
    for (int i = 0; i < 3; ++i) {
      if (*c.feeds[i]) b.wire(c.feeds[i], "M:" + m.terms()[i].id);
    }
    PathsRun p(b);
    EXPECT_EQ(p.rotation("M"), c.rotation);
    EXPECT_EQ(p.loadV("M"), c.loadV);
    EXPECT_EQ(p.s().motorTerminalsReached["M"].size(), c.reached);
    // With two windings on one phase the motor has 0 V yet counts as energized, because paths
    // reached all three windings; with one winding unwired neither condition holds.
    EXPECT_EQ(p.energized("M"), c.energized);
  }
}

TEST(MotorRotation, NoSupplyOnGivesNoneForEveryMotorWithThreeWindings) {
  CircuitBuilder b;
  b.add("pwr3ph", "S").state = "off";
  b.add("mot3ph", "M");
  b.add("conveyor", "C");
  b.wire("S:L1", "M:U");
  PathsRun p(b);
  EXPECT_EQ(p.rotation("M"), "none");
  EXPECT_EQ(p.rotation("C"), "none");
  EXPECT_EQ(p.loadV("M"), 0);
  EXPECT_TRUE(p.s().energizedLoads.empty());
}

// A running drive "D" on a 380 V supply, its outputs wired to a motor by `wire`.
CircuitBuilder motorOnDrive(const std::function<void(CircuitBuilder&)>& wire) {
  // The callback runs last, when S, D and M exist and the mains side is wired, so it can add
  // components of its own and refer to these ids.
  CircuitBuilder b;
  b.add("pwr3ph", "S");
  b.add("vfd", "D").state = "on";
  b.add("mot3ph", "M");
  for (const char* line : {"L1", "L2", "L3"}) {
    b.wire(std::string("S:") + line, std::string("D:") + line);
  }
  wire(b);
  return b;
}

TEST(MotorRotation, DriveOutputsGiveTheDirection) {
  struct Case {
    const char* name;
    std::array<const char*, 3> outputs;  // drive output wired to U, V, W
    std::string rotation;
  };
  // Two windings on one drive output still give FWD here, unlike two windings on one supply phase,
  // which give no direction.
  const Case cases[] = {
      {"straight", {"U", "V", "W"}, "FWD"},
      {"U and W swapped", {"W", "V", "U"}, "REV"},
      {"order in neither list", {"U", "U", "W"}, "FWD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CircuitBuilder b = motorOnDrive([&](CircuitBuilder& b) {
      b.wire(std::string("D:") + c.outputs[0], "M:U");
      b.wire(std::string("D:") + c.outputs[1], "M:V");
      b.wire(std::string("D:") + c.outputs[2], "M:W");
    });
    PathsRun p(b);
    EXPECT_EQ(p.rotation("M"), c.rotation);
    EXPECT_EQ(p.loadV("M"), 379);  // the 219 V output times the square root of 3
    EXPECT_EQ(p.loadV("D"), 379);
  }
}

TEST(MotorRotation, MotorBehindAContactorOnADriveGetsNothing) {
  CircuitBuilder b = motorOnDrive([](CircuitBuilder& b) {
    b.add("cont_std", "K").energized = true;
    for (const char* p : {"1", "2", "3"}) {
      const std::string out = std::string("UVW").substr(p[0] - '1', 1);
      b.wire("D:" + out, std::string("K:L") + p);
      b.wire(std::string("K:T") + p, "M:" + out);
    }
  });
  // Phase 16 writes records for wired terminals that have none, so the check for a missing record
  // at M:U has to look at the state after phase 15.
  PathsRun p(b, 15);
  EXPECT_EQ(p.node("M:U"), nullptr);
  EXPECT_EQ(p.rotation("M"), "none");
  EXPECT_EQ(p.loadV("M"), 0);
}

// Q is on and Q2 is off, so the same breaker type shows both results. The ammeter and the lamp
// keep their two ends on separate nets, which the later solve needs in order to find a current
// between them.
TEST(Nets, WiresAndClosedPairsJoinLoadsAndMetersDoNot) {
  CircuitBuilder b;
  b.add("pwr3ph", "S");
  b.add("mcb3p", "Q").state = "on";
  b.add("mcb3p", "Q2");  // off
  b.add("ammeter", "A");
  b.add("bulb", "H");
  b.wire("S:L1", "Q:L1");
  b.wire("S:L2", "Q2:L2");
  b.wire("Q:T1", "A:+");
  b.wire("A:-", "H:L");
  b.wire("H:N", "S:N");
  PathsRun p(b, 12);
  trace::Nets& nets = p.s().nets;
  EXPECT_EQ(nets.find("Q:T1"), nets.find("S:L1"));
  EXPECT_NE(nets.find("Q2:T2"), nets.find("S:L2"));
  EXPECT_NE(nets.find("A:-"), nets.find("A:+"));
  EXPECT_NE(nets.find("H:L"), nets.find("H:N"));
  EXPECT_EQ(p.s().netLabels.at(nets.find("Q:T1")), "L1");
  EXPECT_EQ(p.s().netLabels.at(nets.find("Q2:L2")), "L2");
  EXPECT_FALSE(p.s().netLabels.contains(nets.find("S:N")));
}

// The nets carry the names the terminal graph's UnionFind gives for the same unions.
TEST(Nets, NamesMatchTheUnionFindOfTheTerminalGraph) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    CircuitBuilder b;
    testing::randomCircuit(b, rng);
    PathsRun p(b, 12);
    UnionFind uf;
    // Exact names are compared, not just groupings, and the name of a merged set can depend on the
    // order of the unions, so the reference joins the wires first and then the closed pairs in
    // component order.
    for (const WireData& w : b.wires)
      uf.unite(w.from.id + ":" + w.from.tid, w.to.id + ":" + w.to.tid);
    for (const CompInstance& c : b.comps) {
      // Loads and meters stay open here for the same reason as in the nets: they enter the nodal
      // solve as resistances between two nets.
      if (isLoadType(c.defId) || c.defId == "ammeter" || c.defId == "ct") continue;
      for (const TermPair& pair : getInternalPairs(c)) {
        if (isConductive(c, pair.first, pair.second)) {
          uf.unite(trace::nk(c.id, pair.first), trace::nk(c.id, pair.second));
        }
      }
    }
    for (int id = 0; id < static_cast<int>(p.s().keyCount()); ++id) {
      const std::string& key = p.s().text(id);
      ASSERT_EQ(p.s().nets.find(key), uf.find(key)) << "round " << round << " " << key;
    }
    EXPECT_EQ(p.s().nets.find("no:such"), "no:such");
  }
}

TEST(NodalLoads, OhmsOfEachKind) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("mot1ph", "M");  // 220 V, 0.75 kW, cosφ 0.85, eff 0.92
  b.add("bulb", "H");    // 60 W at 220 V
  b.add("ammeter", "A");
  b.add("ct", "C");
  b.add("heater", "Z");  // both ends on one net: no load
  b.wire("S:L", "A:+");
  b.wire("A:-", "C:P1");
  b.wire("C:P2", "M:L");
  b.wire("M:N", "S:N");
  b.wire("S:L", "H:L");
  b.wire("H:N", "S:N");
  b.wire("Z:L", "S:N");
  b.wire("Z:N", "S:N");
  PathsRun p(b, 14);
  std::map<std::string, double> ohms;
  for (const MnaLoad& l : p.s().nodalLoads) ohms[l.id] = l.ohms;
  EXPECT_EQ(ohms.size(), 4u);
  // The motor takes 750 / (0.85 x 0.92) = 959 VA from the supply, so its resistance is 48400 /
  // 959, about 50.5 ohms. The lamp comes to 48400 / 60, about 806.7 ohms.
  EXPECT_NEAR(ohms["M"], 220.0 * 220 * 0.85 * 0.92 / 750, 1e-9);
  EXPECT_NEAR(ohms["H"], 220.0 * 220 / 60, 1e-9);
  EXPECT_EQ(ohms["A"], 0.001);
  EXPECT_EQ(ohms["C"], 0.001);

  PathsRun solved(b);
  // A, C and M are in series, so the ammeter has to carry the motor's current.
  EXPECT_NEAR(solved.s().loadCurrents.at("A"), solved.s().loadCurrents.at("M"), 1e-3);
}

TEST(DriveLineVoltage, HalfSpeedDrive) {
  CircuitBuilder b = motorOnDrive([](CircuitBuilder&) {});
  // The drive is slowed before PathsRun is built, since the phases run in its constructor. 110 x
  // 1.732 is 190.5, stored as 191.
  b.comp("D").props["freqOut"] = 25;
  PathsRun p(b, 13);
  EXPECT_EQ(p.loadV("D"), 191);  // 110 V output times the square root of 3
}

TEST(NodalSolve, ShortedSupplyStillEntersTheSolve) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("bulb", "H");
  // This wire puts both supply terminals on one net. The source must still be listed with its
  // voltage and group, with the same net at both ends.
  b.wire("S:L", "S:N");
  b.wire("S:L", "H:L");
  b.wire("H:N", "S:N");
  PathsRun p(b);
  ASSERT_EQ(p.s().nodalSources.size(), 1u);
  const MnaSource& src = p.s().nodalSources[0];
  EXPECT_EQ(src.plus, src.minus);
  EXPECT_EQ(src.volts, 220);
  EXPECT_EQ(src.group, "S");
}

TEST(NodalSolve, HeaterAcrossTwoLinesOfOneSupplyStaysCold) {
  CircuitBuilder b = lampOn("pwr3ph", "L1", "L2");
  b.comps[1] = createComponent("heater", 0, 0);
  b.comps[1].id = "H";
  PathsRun p(b);
  EXPECT_EQ(p.loadV("H"), 0);
  EXPECT_FALSE(p.energized("H"));
}

TEST(NodalSolve, FluorescentFittingLightsOnlyWhenLatched) {
  // Of these four values just the boolean true lights the fitting; the string "true" doesn't. The
  // null case leaves the property as createComponent made it.
  for (const Json& latched : {Json(false), Json(true), Json("true"), Json()}) {
    SCOPED_TRACE(latched.dump());
    CircuitBuilder b = lampOn("pwr1ph", "L", "N");
    b.comps[1] = createComponent("fluoro", 0, 0);
    b.comps[1].id = "H";
    if (!latched.is_null()) b.comps[1].props["_latched"] = latched;
    PathsRun p(b);
    const bool lit = latched == Json(true);
    EXPECT_EQ(p.energized("H"), lit);
    EXPECT_NEAR(*p.loadV("H"), lit ? 220 : 0, 1e-6);
  }
}

TEST(NodalSolve, WiredTerminalsTakeTheNetVoltage) {
  CircuitBuilder b = lampOn("pwr3ph", "L1", "N");
  b.add("tb2x2", "X");
  b.wire("S:L2", "X:1");  // X:3 passes L2 on without a wire of its own
  PathsRun p(b);
  // The solve holds the net at the rounded 219 V phase source, just under it.
  EXPECT_LT(p.node("S:L1")->v, 219);
  EXPECT_GT(p.node("S:L1")->v, 218.999);
  // Both terminals read the same solved net, so the values are equal exactly, not just nearly.
  EXPECT_EQ(p.node("H:L")->v, p.node("S:L1")->v);
  EXPECT_EQ(p.node("S:L1")->label, "L1");
  EXPECT_EQ(p.node("S:L3")->v, kPhase380);  // unwired
  EXPECT_EQ(p.node("X:3")->v, kPhase380);   // unwired, though its net was solved
}

TEST(NodalSolve, WiredTerminalsWithoutARecordGetAnMnaRecord) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("bulb", "H1");
  b.add("bulb", "H2");
  b.add("tb2x2", "X");
  b.wire("S:L", "H1:L");
  b.wire("H1:N", "X:1");
  b.wire("X:3", "H2:L");
  b.wire("H2:N", "S:N");
  // The live and neutral searches both stop at a lamp, so before the solve the middle of the
  // series circuit has no records.
  PathsRun before(b, 15);
  EXPECT_EQ(before.node("X:1"), nullptr);
  PathsRun p(b);
  for (const char* key : {"H1:N", "X:1", "X:3", "H2:L"}) {
    SCOPED_TRACE(key);
    const NodeV* nv = p.node(key);
    ASSERT_NE(nv, nullptr);
    // Two equal lamps in series share 220 V, which leaves 110 V at the joint between them.
    EXPECT_NEAR(nv->v, 110, 1e-6);
    EXPECT_EQ(nv->label, "MNA");
    EXPECT_TRUE(nv->mnaOnly);
  }
  EXPECT_EQ(p.node("X:2"), nullptr);  // unwired: nothing written
  EXPECT_TRUE(p.energized("H1"));
  EXPECT_TRUE(p.energized("H2"));
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(TracePower, ResultCarriesRotationAndSolvedVoltages) {
  CircuitBuilder b;
  b.add("pwr3ph", "S");
  b.add("mot3ph", "M");
  b.add("mot3ph", "Idle");
  b.wire("S:L1", "M:U");
  // L1, L3, L2 on U, V, W is the reversed order. Idle has no wires at all and still keeps an
  // entry, with an empty direction.
  b.wire("S:L3", "M:V");
  b.wire("S:L2", "M:W");
  const SolveResult r = tracePower(b.snapshot());
  EXPECT_EQ(r.motorRotation().at("M"), "REV");
  EXPECT_EQ(r.motorRotation().at("Idle"), std::nullopt);
  EXPECT_NEAR(r.nodeV().at("M:U").v, 219, 1e-6);  // the solved net, not 219.39
  EXPECT_EQ(r.nodeV().at("S:N").v, 0);
}

}  // namespace
}  // namespace korvane
