// A solve that reuses the cached numbering of a circuit gives exactly the result of a fresh
// solve, and any change to the circuit's structure makes the cache number it again; a
// settled circuit's kept result answers only for exactly that circuit.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/expect_same_map.h"
#include "engine/trace/trace_topology.h"
#include "engine/trace_power.h"
#include "random_circuit.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;

using testing::expectSameMap;

// Solves `cachedCircuit` through the cache and a copy of it afresh, and compares the
// results and the run-time properties that the solves wrote.
void expectSameSolve(CircuitBuilder& cachedCircuit, TraceCache& cache) {
  CircuitBuilder freshCircuit = cachedCircuit;
  const SolveResult cached = tracePower(cachedCircuit.snapshot(), cache);
  const SolveResult fresh = tracePower(freshCircuit.snapshot());
  testing::expectSameSolveMaps(cached, fresh);
  for (std::size_t i = 0; i < freshCircuit.comps.size(); ++i) {
    EXPECT_EQ(cachedCircuit.comps[i].props, freshCircuit.comps[i].props) << i;
  }
}

// A supply feeding a lamp through a breaker.
CircuitBuilder supplyBreakerLamp() {
  CircuitBuilder b;
  b.add("pwr1ph", "S").state = "on";
  b.add("mcb1p", "Q").state = "on";
  b.add("bulb", "B");
  b.wire("S:L", "Q:T");
  b.wire("Q:B", "B:L");
  b.wire("B:N", "S:N");
  return b;
}

void shuffleStates(CircuitBuilder& b, std::mt19937& rng) {
  static constexpr const char* kStates[] = {"on", "off", "trip", ""};
  for (CompInstance& c : b.comps) {
    if (testing::chance(rng, 0.5)) c.state = kStates[rng() % 4];
    if (testing::chance(rng, 0.3)) c.energized = !c.energized;
  }
}

TEST(TraceCache, ReusedNumberingGivesTheFreshResultAsStatesChange) {
  std::mt19937 rng(4242);
  for (int circuit = 0; circuit < 150; ++circuit) {
    CircuitBuilder b;
    testing::randomCircuit(b, rng);
    TraceCache cache;
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("circuit " + std::to_string(circuit) + " round " + std::to_string(round));
      expectSameSolve(b, cache);
      shuffleStates(b, rng);
      if (round == 3 && !b.comps.empty()) b.comps.back().props["voltage"] = 110;
    }
    EXPECT_EQ(cache.builds(), 1) << "states and properties alone keep the numbering";
  }
}

TEST(TraceCache, StructuralChangesNumberTheCircuitAgain) {
  struct Change {
    const char* what;
    std::function<void(CircuitBuilder&)> apply;
  };
  const std::vector<Change> changes = {
      {"component renamed", [](CircuitBuilder& b) { b.comps[1].id = "renamed"; }},
      {"component type changed", [](CircuitBuilder& b) { b.comps[2].defId = "heater"; }},
      {"terminal list replaced",
       [](CircuitBuilder& b) {
         b.comps[1].terminals = std::make_shared<const std::vector<TermDef>>(b.comps[1].terms());
       }},
      {"wire end moved", [](CircuitBuilder& b) { b.wires[0].to.tid = "N"; }},
      {"wire renamed", [](CircuitBuilder& b) { b.wires[1].id = "other"; }},
      {"wire removed", [](CircuitBuilder& b) { b.wires.pop_back(); }},
      {"component added",
       [](CircuitBuilder& b) {
         b.comps.reserve(b.comps.size() + 8);  // may keep the list where it is
         b.add("bulb", "extra");
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    CircuitBuilder b = supplyBreakerLamp();
    TraceCache cache;
    expectSameSolve(b, cache);
    change.apply(b);
    expectSameSolve(b, cache);
    EXPECT_EQ(cache.builds(), 2);
  }
}

TEST(TraceCache, ALostListAtTheSameAddressIsComparedByContent) {
  // The cache keeps the address of the lists; a list rebuilt in place with other content
  // must not be taken for the old one.
  CircuitBuilder b;
  b.add("pwr1ph", "S").state = "on";
  b.add("bulb", "B");
  b.wire("S:L", "B:L");
  b.wire("B:N", "S:N");
  TraceCache cache;
  expectSameSolve(b, cache);
  // Same ids, supply poles swapped.
  b.wires[0] = WireData{.id = b.wires[0].id, .from = {"S", "N"}, .to = {"B", "L"}};
  b.wires[1] = WireData{.id = b.wires[1].id, .from = {"B", "N"}, .to = {"S", "L"}};
  expectSameSolve(b, cache);
  EXPECT_EQ(cache.builds(), 2);
}

// A circuit solved again unchanged is settled once a solve has changed nothing in it; its
// kept result then answers, and every later change is solved afresh.
TEST(TraceCache, ASettledCircuitIsAnsweredFromItsKeptResultUntilAnythingChanges) {
  std::mt19937 rng(777);
  long long reused = 0;
  for (int circuit = 0; circuit < 120; ++circuit) {
    CircuitBuilder b;
    testing::randomCircuit(b, rng);
    TraceCache cache;
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE("circuit " + std::to_string(circuit) + " round " + std::to_string(round));
      // Unchanged for three solves, so the third can be answered from the kept result.
      for (int again = 0; again < 3; ++again) expectSameSolve(b, cache);
      if (round % 2 == 0) {
        shuffleStates(b, rng);
      } else if (!b.comps.empty()) {
        b.comps[rng() % b.comps.size()].props["W"] = static_cast<int>(rng() % 200) + 1;
      }
    }
    reused += cache.reuses();
  }
  EXPECT_GT(reused, 120 * 8) << "settled circuits are answered from the kept result";
}

TEST(TraceCache, AnyChangeToASettledCircuitIsSolvedAfresh) {
  struct Change {
    const char* what;
    std::function<void(CircuitBuilder&)> apply;
  };
  const std::vector<Change> changes = {
      {"state", [](CircuitBuilder& b) { b.comps[1].state = "off"; }},
      {"energized", [](CircuitBuilder& b) { b.comps[2].energized = true; }},
      {"property value", [](CircuitBuilder& b) { b.comps[2].props["W"] = 200; }},
      {"property added", [](CircuitBuilder& b) { b.comps[2].props["V"] = 110; }},
      {"properties cleared", [](CircuitBuilder& b) { b.comps[2].props = Json::object(); }},
      {"name", [](CircuitBuilder& b) { b.comps[2].name = "other"; }},
      {"position", [](CircuitBuilder& b) { b.comps[2].x += 1; }},
      {"wire colour", [](CircuitBuilder& b) { b.wires[0].color = "red"; }},
      {"wire end", [](CircuitBuilder& b) { b.wires[2].to.tid = "L"; }},
      {"component removed", [](CircuitBuilder& b) { b.comps.pop_back(); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    CircuitBuilder b = supplyBreakerLamp();
    TraceCache cache;
    for (int i = 0; i < 3; ++i) expectSameSolve(b, cache);
    const long long before = cache.reuses();
    ASSERT_GT(before, 0);
    change.apply(b);
    expectSameSolve(b, cache);
    EXPECT_EQ(cache.reuses(), before);
  }
}

}  // namespace
}  // namespace korvane
