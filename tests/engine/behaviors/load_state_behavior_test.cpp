/*
 * Checks the rules that switch loads on and off and light the lamps of a signal tower. The rigs
 * fill in solver results by hand, run one behavior and look at what it asked for in the delta,
 * where no entry means that the present state already fits. Motors are judged by voltage, phase
 * labels and live wires on their phase terminals, single-phase loads by their wiring and the volts
 * in their power entry, and towers by each lamp's voltage against the common. A last test compares
 * motors and bulbs with a plain reference on random wiring.
 */
#include "engine/behaviors/load_state_behavior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "behavior_test_util.h"
#include "engine/behaviors/behavior_reading.h"
#include "engine/trace/random_circuit.h"
#include "engine/winding_terminal.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;
using testing::liveAt;
using testing::runBehavior;

// How one phase terminal of a motor is fed.
struct Feed {
  std::optional<double> volts = 400;  // none: no nodeV entry
  const char* label = "L1";
  int liveWires = 1;
  int deadWires = 0;     // wires whose energy record is not live
  int unknownWires = 0;  // wires without an energy record
};

// A motor whose phase terminals are fed as given, in terminal order; the supply side of every
// wire is a supply terminal "tb:1".
struct MotorRig {
  CircuitBuilder b;
  SolveResultFields f;

  MotorRig(const char* type, std::initializer_list<Feed> feeds) {
    CompInstance& m = b.add(type, "m");
    auto feed = feeds.begin();
    for (const TermDef& t : m.terms()) {
      // Terminals beyond the given feeds get neither voltage nor wires.
      if (feed == feeds.end()) break;
      const std::string key = "m:" + t.id;
      if (feed->volts) f.nodeV.set(key, liveAt(*feed->volts, feed->label));
      // The wires are made in the order live, dead, unknown. With 1, 2 and 1 of them, wire 0 gets
      // a live record, wires 1 and 2 a record that is not live, and wire 3 none.
      for (int i = 0; i < feed->liveWires + feed->deadWires + feed->unknownWires; ++i) {
        const WireData& w = b.wire(key, "tb:1");
        if (i < feed->liveWires + feed->deadWires) {
          f.wireEnergy.set(w.id, WireEnergy{i < feed->liveWires, 400});
        }
      }
      ++feed;
    }
  }

  // Returns the requested state, or nothing when no request was made. The solver fields are copied
  // into the result, so one rig can be run again from another present state.
  std::optional<std::string> run(const char* present = "off") {
    b.comp("m").state = present;
    const StateDelta d = runBehavior(LoadStateBehavior(), b, SolveResult(f));
    const std::string* s = d.states.find("m");
    return s ? std::optional<std::string>(*s) : std::nullopt;
  }
};

TEST(LoadStateBehavior, ThreePhaseMotorsNeedThreeLiveDistinctPhases) {
  const Feed l1{400, "L1"}, l2{400, "L2"}, l3{400, "L3"};
  struct Case {
    const char* name;
    const char* type;
    std::initializer_list<Feed> feeds;
    bool running;
  };
  const Case cases[] = {
      {"three phases", "mot3ph", {l1, l2, l3}, true},
      {"two on L1", "mot3ph", {l1, l1, l3}, false},
      {"no labels", "mot_ind", {{400, ""}, {400, ""}, {400, ""}}, false},
      {"W unwired", "mot3ph", {l1, l2, {400, "L3", 0}}, false},
      {"V at 0 V", "mot_vib", {l1, {0, "L2"}, l3}, false},
      {"V without a voltage", "conveyor", {l1, {std::nullopt}, l3}, false},
      {"U fed by a dead wire only", "mot3ph", {{400, "L1", 0, 1}, l2, l3}, false},
      {"U fed by a wire without energy record", "mot3ph", {{400, "L1", 0, 0, 1}, l2, l3}, false},
      {"one live wire among dead ones", "mot3ph", {{400, "L1", 1, 2, 1}, l2, l3}, true},
      {"numbered terminals", "mot_dahl", {l1, l2, l3}, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    MotorRig rig(tc.type, tc.feeds);
    // Each case runs from both states: a motor that may run gets a request only from "off", and
    // one that may not only from "on".
    EXPECT_EQ(rig.run("off"), tc.running ? std::optional<std::string>("on") : std::nullopt);
    EXPECT_EQ(rig.run("on"), tc.running ? std::nullopt : std::optional<std::string>("off"));
  }
}

// The terminals of a motor are replaced by hand-made ids, each with voltage, a label and a live
// wire. Whether the motor runs then depends only on which ids are taken as phase terminals.
TEST(LoadStateBehavior, OnlyIdsOfTheFormUvwWithDigitsArePhaseTerminals) {
  for (const auto& ids : {std::vector<std::string>{"U", "V"},
                          {"U", "V", "X"},
                          {"U", "V", "Wa"},
                          {"U", "V", "UV"},
                          {"U", "V", "w"},
                          {"U", "V", "W1", "U2"}}) {
    MotorRig rig("mot3ph", {});
    std::vector<TermDef> terms;
    for (const std::string& id : ids) terms.push_back({id});
    rig.b.comp("m").terminals = std::make_shared<const std::vector<TermDef>>(terms);
    // With three ids each would bring a different label, so the motor would run if the odd third
    // id were counted. In the list of four, U2 repeats L1 and does no harm, because three
    // different labels are still present.
    const char* labels[] = {"L1", "L2", "L3", "L1"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const std::string key = "m:" + ids[i];
      rig.f.nodeV.set(key, liveAt(400, labels[i]));
      rig.f.wireEnergy.set(rig.b.wire(key, "tb:1").id, WireEnergy{true, 400});
    }
    const bool fourWithThreePhases = ids.size() == 4;
    EXPECT_EQ(rig.run().has_value(), fourWithThreePhases) << ids.back();
  }
}

TEST(LoadStateBehavior, SinglePhaseLoadsNeedBothEndsWiredAndOverHalfAVolt) {
  struct Case {
    const char* name;
    int wiredEnds;
    std::optional<double> volts;  // none: no compPower entry
    bool on;
  };
  const Case cases[] = {
      {"230 V", 2, 230, true},
      {"just over 0.5 V", 2, 0.51, true},
      {"0.5 V", 2, 0.5, false},
      {"one end wired", 1, 230, false},
      {"no power entry", 2, std::nullopt, false},
  };
  for (const char* type : {"bulb", "buzzer", "sol_dc"}) {
    for (const Case& tc : cases) {
      SCOPED_TRACE(std::string(type) + ": " + tc.name);
      CircuitBuilder b;
      const CompInstance& load = b.add(type, "x");
      for (int i = 0; i < tc.wiredEnds; ++i) b.wire("x:" + load.terms()[i].id, "tb:1");
      SolveResultFields f;
      if (tc.volts) f.compPower.set("x", CompPower{0.1, 0.5, *tc.volts});
      const StateDelta d = runBehavior(LoadStateBehavior(), b, SolveResult(std::move(f)));
      // A case that should stay off leaves the delta empty, since the load is off already.
      EXPECT_EQ(d.changedAny(), tc.on) << "the load starts off";
    }
  }

  // Fewer than two terminals count as wired.
  CircuitBuilder b;
  // A heater with a single terminal and no wire at all still turns on from its power entry.
  b.add("heater", "h").terminals =
      std::make_shared<const std::vector<TermDef>>(std::vector<TermDef>{{"L"}});
  SolveResultFields f;
  f.compPower.set("h", CompPower{2, 9, 220});
  EXPECT_EQ(runBehavior(LoadStateBehavior(), b, SolveResult(std::move(f))).states.at("h"), "on");
}

struct TowerRig {
  CircuitBuilder b;
  SolveResultFields f;
  explicit TowerRig(const char* type) { b.add(type, "t"); }
  // Sets the voltage of one terminal and returns the rig, so that calls can be chained. Terminals
  // that are not set have no voltage entry.
  TowerRig& at(const char* tid, double v) {
    f.nodeV.set(std::string("t:") + tid, liveAt(v, ""));
    return *this;
  }
  StateDelta run() { return runBehavior(TowerLightBehavior(), b, SolveResult(f)); }
  const Json& lamps() { return b.comp("t").props["_lamps"]; }
};

Json lampMap(bool r, bool y, bool g) { return Json{{"R", r}, {"Y", y}, {"G", g}}; }

TEST(TowerLightBehavior, LampsLightAboveTheCommon) {
  TowerRig dc("tower_dc");
  dc.at("COM", 0).at("G", 24);
  StateDelta d = dc.run();
  // R and Y have no voltage entry here and stay dark, and one lit lamp is enough for the state
  // "on".
  EXPECT_EQ(dc.lamps(), lampMap(false, false, true));
  EXPECT_EQ(d.states.at("t"), "on");

  TowerRig reversed("tower_dc");
  // With the common at 24 V, R at 12 V lies below it and stays dark, while Y at exactly 24 V
  // lights.
  reversed.at("COM", 24).at("R", 12).at("Y", 24);
  reversed.run();
  EXPECT_EQ(reversed.lamps(), lampMap(false, true, false)) << "equal volts still light";

  TowerRig noCommon("tower_l");
  noCommon.at("R", 230).at("COM", 0);  // an AC tower's common is N
  d = noCommon.run();
  EXPECT_EQ(noCommon.lamps(), lampMap(false, false, false));
  EXPECT_TRUE(d.changed.contains("t")) << "the first pass always stores a new lamp map";
  // No lamp is lit and the tower is off already, so the new map is marked as a change without a
  // state request.
  EXPECT_FALSE(d.states.contains("t"));
}

TEST(TowerLightBehavior, ANewLampPatternMarksAChangeWithoutAStateRequest) {
  TowerRig rig("tower_l");
  rig.at("N", 0).at("R", 230);
  CompInstance& t = rig.b.comp("t");
  t.state = "on";
  // The state and the lamp map are set to what the first run will work out, so that run has
  // nothing to change.
  t.props["_lamps"] = lampMap(true, false, false);
  EXPECT_FALSE(rig.run().changedAny()) << "same lamps, same state";

  rig.f.nodeV.erase("t:R");
  rig.at("G", 230);
  const StateDelta d = rig.run();
  EXPECT_TRUE(d.states.empty());
  EXPECT_EQ(d.changed.keys(), std::vector<std::string>{"t"});
  EXPECT_EQ(rig.lamps(), lampMap(false, false, true));

  // The voltages still light only G, so the changes expected here come from the stored value not
  // being a full lamp map, not from a new pattern.
  t.props["_lamps"] = true;  // not a map
  EXPECT_TRUE(rig.run().changedAny());
  t.props["_lamps"] = Json{{"R", false}, {"Y", false}};  // G missing
  EXPECT_TRUE(rig.run().changedAny());

  rig.f.nodeV.clear();
  const StateDelta off = rig.run();
  // The runs above made no state request and the tower is still "on", so losing every voltage has
  // to request "off".
  EXPECT_EQ(off.states.at("t"), "off");
}

// The running rule with each terminal's wires found by (id, terminal id) over the whole wire
// list, as the wiring was read before the circuit was numbered.
bool referenceRunning(const CompInstance& c, const std::vector<WireData>& wires,
                      const SolveResultFields& f) {
  // The pair as key keeps ("a", "L:L") apart from ("a:L", "L"), which a joined text would mix up.
  std::map<std::pair<std::string, std::string>, bool> liveAtEnd;  // present: wired
  for (const WireData& w : wires) {
    const WireEnergy* e = f.wireEnergy.find(w.id);
    for (const WireEnd* end : {&w.from, &w.to}) {
      // Looking up the entry creates it as false, so an end counts as wired even if none of its
      // wires is live. One live wire is enough to make it true, whatever the others say.
      bool& live = liveAtEnd[{end->id, end->tid}];
      live = live || (e && e->live);
    }
  }
  const auto& terms = c.terms();
  if (c.defId == "bulb") {
    const bool wired = terms.size() < 2 || (liveAtEnd.contains({c.id, terms[0].id}) &&
                                            liveAtEnd.contains({c.id, terms[1].id}));
    const CompPower* p = f.compPower.find(c.id);
    return wired && p && p->volts > 0.5;
  }
  std::set<std::string> labels;
  for (const TermDef& t : terms) {
    if (!isWindingTerminal(t.id)) continue;
    const NodeV* n = f.nodeV.find(c.id + ":" + t.id);
    const auto it = liveAtEnd.find({c.id, t.id});
    // A single phase terminal that has no live wire or no voltage above 0 rules out running,
    // whatever the remaining terminals have.
    if (it == liveAtEnd.end() || !it->second || !n || n->v <= 0) return false;
    if (!n->label.empty()) labels.insert(n->label);
  }
  // The set drops repeated labels, so terminals on L1, L1 and L3 give 2 and the motor does not
  // run.
  return labels.size() >= 3;
}

TEST(LoadStateBehavior, WiringMatchesTheTextReadingWithSharedAndColonIds) {
  // Wire ends whose terminal id holds a colon make the key text of another load's terminal:
  // ("a", "L:L") and ("a:L", "L") both read "a:L:L".
  const std::pair<const char*, const char*> kLoads[] = {{"bulb", "a"},      {"bulb", "a"},
                                                        {"bulb", "a:L"},    {"mot3ph", "m"},
                                                        {"mot3ph", "m:U1"}, {"bulb", "m:U1"}};
  std::mt19937 rng(777);
  int running = 0;
  for (int trial = 0; trial < 300; ++trial) {
    CircuitBuilder b;
    SolveResultFields f;
    // These ends have terminal ids with a colon that match no terminal of their component, but
    // their joined text equals that of a terminal on another load. A reading by joined text would
    // take a wire on one of them for a wire on that load.
    std::vector<WireEnd> ends = {{"tb", "1"},    {"tb", "2"},    {"a", "L:L"},   {"a", "L:N"},
                                 {"m", "U1:U1"}, {"m", "U1:V1"}, {"m", "U1:W1"}, {"m", "U1:L"}};
    for (const auto& [type, id] : kLoads) {
      if (testing::chance(rng, 0.3)) continue;
      b.add(type, id);
      for (const TermDef& t : b.comps.back().terms()) ends.push_back({id, t.id});
    }
    const char* kLabels[] = {"L1", "L2", "L3"};
    for (const WireEnd& e : ends) {
      // Voltages are stored under the joined text, so two ends with the same text share one entry
      // and the later one sets its value.
      if (testing::chance(rng, 0.8))
        f.nodeV.set(e.id + ":" + e.tid, liveAt(230, kLabels[rng() % 3]));
    }
    for (const CompInstance& c : b.comps) f.compPower.set(c.id, {0.1, 0.5, 230});
    for (int w = 0; w < 12; ++w) {
      // The wire is filled in field by field because its ends must be given as pairs; the text
      // "a:L:L" could not say which of the two ends is meant.
      WireData& wire = b.wires.emplace_back();
      wire.id = "w" + std::to_string(w);
      wire.from = ends[rng() % ends.size()];
      wire.to = testing::chance(rng, 0.5) ? WireEnd{"tb", "1"} : ends[rng() % ends.size()];
      // About a fifth of the wires get no energy record, and such a wire must count as wired but
      // not live.
      if (testing::chance(rng, 0.8)) f.wireEnergy.set(wire.id, {testing::chance(rng, 0.7), 230});
    }
    const StateDelta d = runBehavior(LoadStateBehavior(), b, SolveResult(f));
    // Every component is a load: the requests the reference makes in list order.
    StateDelta expected;
    for (const CompInstance& c : b.comps) {
      const bool on = referenceRunning(c, b.wires, f);
      running += on;
      // The expected requests go through the same helper, in list order, so two bulbs that share
      // the id "a" are handled alike on both sides.
      requestState(expected, c, on ? "on" : "off");
    }
    const auto entries = [](const StateDelta& delta) {
      // Compared as lists of pairs, so the order of the requests has to match as well as their
      // content.
      return std::vector<std::pair<std::string, std::string>>(delta.states.begin(),
                                                              delta.states.end());
    };
    EXPECT_EQ(entries(d), entries(expected)) << "trial " << trial;
  }
  // Guards against a run in which hardly any load is on and the two sides would agree on little
  // more than "off".
  EXPECT_GT(running, 100);
}

}  // namespace
}  // namespace korvane
