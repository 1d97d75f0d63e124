// A behaviour pass that takes the searches' index from a cache kept between passes gives
// exactly the requests and readings of a pass that numbers the circuit afresh.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/circuit_index.h"
#include "engine/expect_same_map.h"
#include "engine/tick_orchestrator.h"
#include "engine/trace/random_circuit.h"
#include "engine/trace_power.h"
#include "support/bench_circuits.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

using testing::chance;
using testing::CircuitBuilder;

using testing::expectSameMap;

// One pass on `kept` through the cache and one on a copy afresh, then both written back.
void expectSamePass(CircuitBuilder& kept, CircuitIndexCache& cache) {
  CircuitBuilder fresh = kept;
  testing::FakeClock clock;
  TransientStore keptStore;
  TransientStore freshStore;
  const Snapshot keptSnap = kept.snapshot();
  const Snapshot freshSnap = fresh.snapshot();
  const SolveResult keptResult = tracePower(keptSnap);
  const SolveResult freshResult = tracePower(freshSnap);
  const StateDelta a =
      applyBehaviors(behaviorList(), keptSnap, keptResult, clock, keptStore, 0.1, &cache);
  const StateDelta b =
      applyBehaviors(behaviorList(), freshSnap, freshResult, clock, freshStore, 0.1);
  expectSameMap(a.states, b.states, "states");
  expectSameMap(a.energized, b.energized, "energized");
  expectSameMap(a.breakerCurrents, b.breakerCurrents, "breakerCurrents");
  EXPECT_EQ(a.faults, b.faults);
  for (std::size_t i = 0; i < kept.comps.size(); ++i) {
    EXPECT_EQ(kept.comps[i].props, fresh.comps[i].props) << kept.comps[i].id;
  }
  writeBack(keptSnap, a);
}

// Random parts with breakers, fuses and meters among them, some feeding lamps.
CircuitBuilder protectedCircuit(std::mt19937& rng) {
  CircuitBuilder b;
  testing::randomCircuit(b, rng);
  static constexpr const char* kDevices[][3] = {
      {"mcb1p", "T", "B"}, {"fuse1p", "T", "B"}, {"mpcb", "L1", "T1"}, {"em1ph", "L", "Lo"}};
  const std::string supply = b.comps.front().id + ":" + b.comps.front().terms().front().id;
  for (int i = 0; i < 3; ++i) {
    const auto& d = kDevices[rng() % std::size(kDevices)];
    const std::string id = "p" + std::to_string(i);
    b.add(d[0], id).state = chance(rng, 0.8) ? "on" : "off";
    b.add("bulb", "q" + std::to_string(i));
    b.wire(supply, id + ":" + d[1]);
    b.wire(id + ":" + d[2], "q" + std::to_string(i) + ":L");
    b.wire("q" + std::to_string(i) + ":N", b.comps.front().id + ":N");
  }
  return b;
}

TEST(CircuitIndexCache, KeptIndexGivesTheFreshPassAsStatesChange) {
  std::mt19937 rng(9090);
  std::vector<CircuitBuilder> circuits = {testing::distributionBoard(4, 3),
                                          testing::motorLadder(3)};
  for (int i = 0; i < 80; ++i) circuits.push_back(protectedCircuit(rng));
  for (std::size_t n = 0; n < circuits.size(); ++n) {
    CircuitBuilder& b = circuits[n];
    CircuitIndexCache cache;
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE("circuit " + std::to_string(n) + " round " + std::to_string(round));
      expectSamePass(b, cache);
      // Other states let the searches number other terminals on the kept index.
      for (CompInstance& c : b.comps) {
        if (chance(rng, 0.3)) c.state = chance(rng, 0.5) ? "on" : "off";
      }
    }
    EXPECT_LE(cache.builds(), 1) << "states alone keep the index";
  }
}

TEST(CircuitIndexCache, ShapeChangesNumberTheCircuitAgain) {
  CircuitBuilder b = testing::distributionBoard(3, 2);
  CircuitIndexCache cache;
  expectSamePass(b, cache);
  EXPECT_EQ(cache.builds(), 1);
  b.wires[2].to.tid = "N";
  expectSamePass(b, cache);
  EXPECT_EQ(cache.builds(), 2);
  b.comps[1].id = "renamed";
  expectSamePass(b, cache);
  EXPECT_EQ(cache.builds(), 3);
  expectSamePass(b, cache);
  EXPECT_EQ(cache.builds(), 3);
  // A copy of the cache starts empty.
  CircuitIndexCache copy = cache;
  EXPECT_EQ(copy.builds(), 0);
}

}  // namespace
}  // namespace korvane
