// The product's path walk against the literal search over every simple path.
#include "engine/trace/path_walk.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "data/catalog/catalog.h"
#include "engine/conduction.h"
#include "engine/trace/trace_phases.h"
#include "engine/trace/trace_types.h"
#include "random_circuit.h"
#include "reference_walk.h"
#include "support/bench_circuits.h"
#include "support/circuit_builder.h"
#include "trace_fixture.h"

namespace korvane {
namespace {

using testing::chance;
using testing::CircuitBuilder;
using testing::randomCircuit;
using testing::TraceRun;

// Live voltages on random load terminals, so that the junction rule meets live loads
// in many more shapes than the searches alone give.
void sprinkleLiveLoads(trace::TraceState& s, std::mt19937& rng) {
  for (const CompInstance& c : s.snapshot.comps) {
    if (!isLoadType(c.defId)) continue;
    for (const TermDef& t : c.terms()) {
      if (chance(rng, 0.3)) s.nodeV.set(c.id + ":" + t.id, NodeV{.v = 24});
    }
  }
}

std::string describe(const CircuitBuilder& b) {
  std::ostringstream out;
  for (const CompInstance& c : b.comps) {
    out << c.id << " " << c.defId << " state=" << c.state << " en=" << c.energized << "\n";
  }
  for (const WireData& w : b.wires) {
    out << w.id << " " << w.from.id << ":" << w.from.tid << " - " << w.to.id << ":" << w.to.tid
        << "\n";
  }
  return out.str();
}

std::set<std::string> sorted(const trace::KeySet& set) { return {set.begin(), set.end()}; }

std::map<std::string, std::set<std::string>> sorted(const trace::KeyMap<trace::KeySet>& map) {
  std::map<std::string, std::set<std::string>> out;
  for (const auto& [k, v] : map) out[k] = sorted(v);
  return out;
}

TEST(PathWalk, MatchesTheLiteralSearchOnRandomCircuits) {
  std::mt19937 rng(20240611);
  int compared = 0;
  int searched = 0;
  int energizedSome = 0;
  int reachedSome = 0;
  for (int round = 0; round < 500; ++round) {
    CircuitBuilder b;
    randomCircuit(b, rng);
    TraceRun run(b, 9);
    if (chance(rng, 0.5)) sprinkleLiveLoads(run.s, rng);
    trace::completePaths(run.s);
    const testing::ReferenceWalk ref = testing::referenceWalk(run.s, 2'000'000);
    if (!ref.finished) continue;
    ++compared;
    energizedSome += !ref.energizedLoads.empty();
    reachedSome += !ref.motorTerminalsReached.empty();
    // The product's walk, and its exact search alone on every load and winding.
    for (bool searchOnly : {false, true}) {
      const trace::PathWalkResult walk =
          trace::walkCompletePaths(run.s, trace::kPathWalkBudget * 100, searchOnly);
      searched += !searchOnly && walk.searchSteps > 0;
      ASSERT_FALSE(walk.budgetExhausted) << describe(b);
      ASSERT_EQ(sorted(walk.energizedLoads), sorted(ref.energizedLoads))
          << "round " << round << " search only " << searchOnly << "\n"
          << describe(b);
      ASSERT_EQ(sorted(walk.motorTerminalsReached), sorted(ref.motorTerminalsReached))
          << "round " << round << " search only " << searchOnly << "\n"
          << describe(b);
    }
  }
  // The generator must keep exercising every part of the walk.
  EXPECT_GE(compared, 480);
  EXPECT_GE(energizedSome, 150);
  EXPECT_GE(reachedSome, 50);
  EXPECT_GE(searched, 2);
}

// A terminal list that names an id twice gives the later copy a key of the same text: pair
// ends are then matched by terminal id, as the literal search matches them.
TEST(PathWalk, TerminalListsNamingAnIdTwiceMatchTheLiteralSearch) {
  std::mt19937 rng(20250301);
  int compared = 0;
  int energizedSome = 0;
  for (int round = 0; round < 300; ++round) {
    CircuitBuilder b;
    randomCircuit(b, rng);
    for (CompInstance& c : b.comps) {
      if (c.terms().empty() || !chance(rng, 0.4)) continue;
      std::vector<TermDef> terms = c.terms();
      const TermDef again = terms[rng() % terms.size()];
      terms.insert(terms.begin() + static_cast<std::ptrdiff_t>(rng() % (terms.size() + 1)), again);
      c.terminals = std::make_shared<const std::vector<TermDef>>(std::move(terms));
    }
    TraceRun run(b, 9);
    if (chance(rng, 0.5)) sprinkleLiveLoads(run.s, rng);
    trace::completePaths(run.s);
    const testing::ReferenceWalk ref = testing::referenceWalk(run.s, 2'000'000);
    if (!ref.finished) continue;
    ++compared;
    energizedSome += !ref.energizedLoads.empty();
    const trace::PathWalkResult walk =
        trace::walkCompletePaths(run.s, trace::kPathWalkBudget * 100);
    ASSERT_EQ(sorted(walk.energizedLoads), sorted(ref.energizedLoads)) << "round " << round << "\n"
                                                                       << describe(b);
    ASSERT_EQ(sorted(walk.motorTerminalsReached), sorted(ref.motorTerminalsReached))
        << "round " << round << "\n"
        << describe(b);
  }
  EXPECT_GE(compared, 280);
  EXPECT_GE(energizedSome, 80);
}

// The walk asks each pair once and uses the answer both ways.
TEST(PathWalk, ConductionOfEveryOfferedPairIsSymmetric) {
  for (const CompDef& def : kCatalog) {
    for (const char* state : {"on", "off", "trip", "tripped", "1", "2", "gen", "on-on"}) {
      for (bool energized : {false, true}) {
        CompInstance c = createComponent(def.id, 0, 0);
        c.state = state;
        c.energized = energized;
        for (const TermPair& p : getInternalPairs(c)) {
          EXPECT_EQ(isConductive(c, p.first, p.second), isConductive(c, p.second, p.first))
              << def.id << " " << state << " " << p.first << "-" << p.second;
        }
      }
    }
  }
}

// Runs phases 1 to 10 and the path phase; the walk's inputs are then in place.
struct PathRun {
  explicit PathRun(CircuitBuilder& b) : run(b, 9) { trace::completePaths(run.s); }
  testing::ReferenceWalk reference() const { return testing::referenceWalk(run.s, 50'000'000); }
  TraceRun run;
};

// Bulbs daisy-chained between two rails: about 4^(k/2) simple paths for the reference,
// a linear pass for the product.
TEST(PathWalk, DaisyChainedLampsNeedNoSearch) {
  for (int k : {3, 8, 12}) {
    CircuitBuilder b = testing::daisyChainLamps(k);
    PathRun p(b);
    const testing::ReferenceWalk ref = p.reference();
    const trace::PathWalkResult walk = trace::walkCompletePaths(p.run.s);
    EXPECT_EQ(ref.energizedLoads.size(), static_cast<std::size_t>(k));
    EXPECT_EQ(sorted(walk.energizedLoads), sorted(ref.energizedLoads)) << k;
  }
  CircuitBuilder b = testing::daisyChainLamps(60);
  PathRun p(b);
  const trace::PathWalkResult walk = trace::walkCompletePaths(p.run.s);
  EXPECT_EQ(walk.energizedLoads.size(), 60u);
  EXPECT_EQ(walk.searchSteps, 0);
}

// Tower lights between two rails. A tower's N pairs with R, Y and G, and a walk that
// crossed into N by one pair may not leave by another; feeding R alone, one pair of each
// tower at a time already decides every tower.
CircuitBuilder towerChain(int k, bool jumperedLamps) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  std::string prev = "S:L", prevN = "S:N";
  for (int i = 1; i <= k; ++i) {
    const std::string t = "T" + std::to_string(i);
    b.add("tower_l", t);
    b.wire(prev, t + ":R");
    b.wire(prevN, t + ":N");
    if (jumperedLamps) {
      b.wire(t + ":R", t + ":Y");
      b.wire(t + ":Y", t + ":G");
    }
    prev = t + ":R";
    prevN = t + ":N";
  }
  return b;
}

TEST(PathWalk, TowerLightsMatchTheLiteralSearch) {
  for (bool jumpered : {false, true}) {
    for (int k : {2, 5, 8}) {
      CircuitBuilder b = towerChain(k, jumpered);
      PathRun p(b);
      const testing::ReferenceWalk ref = p.reference();
      const trace::PathWalkResult walk = trace::walkCompletePaths(p.run.s);
      EXPECT_EQ(sorted(walk.energizedLoads), sorted(ref.energizedLoads)) << k << jumpered;
      if (!jumpered) {
        EXPECT_EQ(walk.searchSteps, 0);
      }
    }
  }
  CircuitBuilder b = towerChain(60, false);
  PathRun p(b);
  EXPECT_EQ(trace::walkCompletePaths(p.run.s).energizedLoads.size(), 60u);
}

// A tower fed on R at the far end of a lamp chain, with Y wired back to the neutral: the
// way back would cross the tower R to N to Y, two pairs in a row, which the rules forbid.
// The reference must try every chain path to see that; the bounds rule it out at once.
TEST(PathWalk, TowerCrossingTwoPairsIsRuledOutWithoutSearch) {
  for (int k : {4, 60}) {
    CircuitBuilder b = testing::daisyChainLamps(k);
    b.add("tower_l", "T");
    b.wire("H" + std::to_string(k) + ":L", "T:R");
    b.wire("T:Y", "S:N");
    PathRun p(b);
    const trace::PathWalkResult walk = trace::walkCompletePaths(p.run.s);
    if (k == 4) {
      EXPECT_EQ(sorted(walk.energizedLoads), sorted(p.reference().energizedLoads));
    }
    EXPECT_FALSE(walk.energizedLoads.contains("T"));
    EXPECT_EQ(walk.energizedLoads.size(), static_cast<std::size_t>(k));
    EXPECT_EQ(walk.searchSteps, 0);
  }
}

// A later pilot lamp "Q" takes over the keys of supply "Q", so the supply's N, a return
// terminal, is a terminal of the lamp: a path that ends there carries the lamp.
TEST(PathWalk, ReturnTerminalOfALoadThatRepeatsASupplyId) {
  CircuitBuilder b;
  b.add("pwr1ph", "P");
  b.add("pwr1ph", "Q");
  b.add("plt_blu", "Q");
  b.wire("P:L", "Q:N");
  PathRun p(b);
  ASSERT_TRUE(p.run.s.returnTerminals.contains("Q:N"));
  EXPECT_EQ(sorted(p.reference().energizedLoads), (std::set<std::string>{"Q"}));
  for (bool searchOnly : {false, true}) {
    EXPECT_EQ(
        sorted(
            trace::walkCompletePaths(p.run.s, trace::kPathWalkBudget, searchOnly).energizedLoads),
        (std::set<std::string>{"Q"}))
        << searchOnly;
  }
}

// The only complete path crosses tower A from R to N and tower B from N to Y: no single
// pair per tower finds it, so only the exact search can, and with no budget it cannot.
TEST(PathWalk, BudgetLeavesUndecidedLoadsOffThePath) {
  CircuitBuilder b;
  b.add("pwr1ph", "S");
  b.add("tower_l", "A");
  b.add("tower_l", "B");
  b.wire("S:L", "A:R");
  b.wire("A:N", "B:N");
  b.wire("B:Y", "S:N");
  PathRun p(b);
  EXPECT_EQ(sorted(p.reference().energizedLoads), (std::set<std::string>{"A", "B"}));

  const trace::PathWalkResult exact = trace::walkCompletePaths(p.run.s);
  EXPECT_EQ(sorted(exact.energizedLoads), (std::set<std::string>{"A", "B"}));
  EXPECT_GT(exact.searchSteps, 0);
  EXPECT_FALSE(exact.budgetExhausted);

  const trace::PathWalkResult capped = trace::walkCompletePaths(p.run.s, 0);
  EXPECT_TRUE(capped.budgetExhausted);
  EXPECT_TRUE(capped.energizedLoads.empty());
}

}  // namespace
}  // namespace korvane
