// Ticks whose solves go through the trace cache (kept numbering, settled results) give
// exactly what ticks of fresh solves give, tick after tick, with the behaviours' timers,
// state requests and written properties in play.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "engine/expect_same_map.h"
#include "engine/tick_orchestrator.h"
#include "engine/trace/random_circuit.h"
#include "engine/trace_power.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;
using testing::expectSameMap;

// Breaker currents and faults are compared here on top of the solve maps, since the tick attaches
// them after solving.
void expectSameTick(const TickResult& cached, const TickResult& fresh) {
  testing::expectSameSolveMaps(cached.result, fresh.result);
  expectSameMap(cached.result.breakerCurrents(), fresh.result.breakerCurrents(), "currents");
  EXPECT_EQ(cached.result.faults(), fresh.result.faults());
}

TEST(TickCache, CachedSolvesTickExactlyAsFreshOnes) {
  std::mt19937 rng(9090);
  long long reused = 0;
  for (int circuit = 0; circuit < 150; ++circuit) {
    CircuitBuilder cachedCircuit;
    testing::randomCircuit(cachedCircuit, rng);
    // Copied before the first tick, so both circuits start equal and from then on each is written
    // only by its own orchestrator.
    CircuitBuilder freshCircuit = cachedCircuit;
    // A new cache for each circuit; the test keeps a pointer to it so that the reuses can be
    // counted after the ticks.
    auto cache = std::make_shared<TraceCache>();
    TickOrchestrator cachedTicks([cache](const Snapshot& s) { return tracePower(s, *cache); });
    TickOrchestrator freshTicks([](const Snapshot& s) { return tracePower(s); });
    testing::FakeClock clock;
    // Each side needs its own store. With a shared one, what the first tick left for its
    // behaviours would be seen by the second, and the two runs would no longer be independent.
    TransientStore cachedStore;
    TransientStore freshStore;
    for (int tick = 0; tick < 12; ++tick) {
      SCOPED_TRACE("circuit " + std::to_string(circuit) + " tick " + std::to_string(tick));
      // Now and then the user flips a component, as between real ticks.
      if (tick % 5 == 4 && !cachedCircuit.comps.empty()) {
        // Happens at ticks 4 and 9. The component is drawn once and the new state goes to both
        // circuits, so the flip itself cannot make them differ.
        const std::size_t i = rng() % cachedCircuit.comps.size();
        const std::string state = cachedCircuit.comps[i].state == "on" ? "off" : "on";
        cachedCircuit.comps[i].state = state;
        freshCircuit.comps[i].state = state;
      }
      const TickResult cached = cachedTicks.tick(cachedCircuit.snapshot(), clock, cachedStore, 0.1);
      const TickResult fresh = freshTicks.tick(freshCircuit.snapshot(), clock, freshStore, 0.1);
      expectSameTick(cached, fresh);
      // The components carry over into the next tick, so what was written to them must agree as
      // well as the results.
      for (std::size_t i = 0; i < freshCircuit.comps.size(); ++i) {
        EXPECT_EQ(cachedCircuit.comps[i].state, freshCircuit.comps[i].state) << i;
        EXPECT_EQ(cachedCircuit.comps[i].energized, freshCircuit.comps[i].energized) << i;
        EXPECT_EQ(cachedCircuit.comps[i].props, freshCircuit.comps[i].props) << i;
      }
      // The checks record a failure without leaving this loop, so it stops here before one
      // difference repeats in every later tick.
      if (::testing::Test::HasFailure()) return;
      // Moves on only after both ticks have run, so both see the same time; 100 ms goes with the
      // step of 0.1.
      clock.advanceMs(100);
    }
    reused += cache->reuses();
  }
  // Without this the test would also pass if the cache never reused anything. The bound asks for
  // more than one reuse per circuit on average.
  EXPECT_GT(reused, 150) << "settled circuits answer from the kept result";
}

}  // namespace
}  // namespace korvane
