// The timed-device behaviours on a busy panel: each runs once per tick, every 100 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/behaviors/cyclic_timer_behavior.h"
#include "engine/behaviors/delay_timer_behavior.h"
#include "engine/behaviors/fluoro_behavior.h"
#include "engine/behaviors/impulse_timer_behavior.h"
#include "engine/behaviors/time_switch_behavior.h"
#include "support/circuit_builder.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

// `n` of each timer type fed and triggered, and `n` fittings with ballast and starter.
void BM_TimedDevicesPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  testing::CircuitBuilder circuit;
  // The solve result is written by hand rather than traced, so the timed loop holds behaviour work
  // and no solving.
  SolveResultFields fields;
  // Keys are "id:terminal", as in "timer_on0:A1": `a` gets 230 V, `b` the neutral at 0 V, and a
  // null `trigger` adds no third entry.
  auto feed = [&](const std::string& id, const char* a, const char* b, const char* trigger) {
    fields.nodeV.set(id + ":" + a, NodeV{.v = 230});
    fields.nodeV.set(id + ":" + b, NodeV{.v = 0, .neutral = true});
    if (trigger) fields.nodeV.set(id + ":" + trigger, NodeV{.v = 230});
  };
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    for (const char* type : {"timer_on", "timer_off"}) {
      circuit.add(type, type + k);
      feed(type + k, "A1", "A2", "TR");
    }
    for (const char* type : {"timer_cyc", "timer_imp"}) {
      circuit.add(type, type + k);
      feed(type + k, "A1", "A2", "S1");
    }
    circuit.add("timer_tsw", "tsw" + k);
    circuit.add("i_ballast", "b" + k);
    circuit.add("fluoro", "f" + k);
    circuit.add("fl_starter", "s" + k);
    // The starter is wired across the tube's L and N, with the ballast's T joined to the same L.
    circuit.wire("b" + k + ":T", "f" + k + ":L");
    circuit.wire("s" + k + ":S1", "f" + k + ":L");
    circuit.wire("s" + k + ":S2", "f" + k + ":N");
    feed("f" + k, "L", "N", nullptr);
    feed("s" + k, "S1", "S2", nullptr);
  }
  // Takes over the filled fields, so every voltage must be set before this point; all passes then
  // read the same result.
  const SolveResult result(std::move(fields));
  const OnDelayTimerBehavior onDelay;
  const OffDelayTimerBehavior offDelay;
  const CyclicTimerBehavior cyclic;
  const ImpulseTimerBehavior impulse;
  const TimeSwitchBehavior timeSwitch;
  const FlStarterBehavior starter;
  const FluoroBehavior fitting;
  const Behavior* list[] = {&onDelay,    &offDelay, &cyclic, &impulse,
                            &timeSwitch, &starter,  &fitting};
  testing::FakeClock clock;
  // The store outlives the passes, so what a behaviour keeps in it carries over, while each pass
  // starts with an empty delta.
  TransientStore store;
  for (auto _ : state) {
    StateDelta delta;
    // The snapshot is taken anew for each behaviour, so seven snapshot calls count in the time of
    // a pass.
    for (const Behavior* b : list) b->apply(circuit.snapshot(), result, delta, clock, store, 0.1);
    benchmark::DoNotOptimize(delta);
  }
  // Eight components per `i`: four triggered timers, the time switch, ballast, tube and starter,
  // so Arg(10) counts 80 items a pass.
  state.SetItemsProcessed(state.iterations() * n * 8);
}
BENCHMARK(BM_TimedDevicesPass)->Arg(10)->Arg(100);

}  // namespace
}  // namespace korvane
