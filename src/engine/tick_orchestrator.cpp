/*
 * Runs one simulation tick: solve the circuit, let each behaviour record its requests in one
 * StateDelta, write these into the live components, and solve again if anything changed.
 * Behaviours run in list order, so a later one can read earlier requests from the delta before
 * they reach the components. The snapshot refers to the live lists, so the second solve sees the
 * written values.
 */
#include "engine/tick_orchestrator.h"

#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/trace_power.h"

namespace korvane {

StateDelta applyBehaviors(const BehaviorList& behaviors, const Snapshot& snapshot,
                          const SolveResult& result, const Clock& clock, TransientStore& store,
                          double dt, CircuitIndexCache* indexCache) {
  StateDelta delta;
  // Set before the loop, so that the first behaviour to ask for the circuit index already goes
  // through the cache.
  delta.keepCircuitIndexIn(indexCache);
  for (const Behavior* b : behaviors) b->apply(snapshot, result, delta, clock, store, dt);
  return delta;
}

StateDelta applyBehaviors(const Snapshot& snapshot, const SolveResult& result, const Clock& clock,
                          TransientStore& store, double dt) {
  return applyBehaviors(behaviorList(), snapshot, result, clock, store, dt);
}

void writeBack(const Snapshot& snapshot, const StateDelta& delta) {
  // Where two components share an id, the later one in the list wins. The index holds
  // views of the ids, which stay put while it lives.
  std::unordered_map<std::string_view, CompInstance*> byId;
  byId.reserve(snapshot.comps.size());
  for (CompInstance& c : snapshot.comps) byId.insert_or_assign(c.id, &c);
  // A request for an id that no component bears is dropped.
  for (const auto& [id, state] : delta.states) {
    if (auto it = byId.find(id); it != byId.end()) it->second->state = state;
  }
  for (const auto& [id, on] : delta.energized) {
    if (auto it = byId.find(id); it != byId.end()) it->second->energized = on;
  }
}

// Copies of the returned function share one TraceCache, which lives as long as the last of them.
TickOrchestrator::SolveFn cachedTracePower() {
  auto cache = std::make_shared<TraceCache>();
  return [cache](const Snapshot& snapshot) { return tracePower(snapshot, *cache); };
}

TickOrchestrator::TickOrchestrator() : TickOrchestrator(cachedTracePower()) {}
TickOrchestrator::TickOrchestrator(SolveFn solve)
    : TickOrchestrator(std::move(solve), behaviorList()) {}
TickOrchestrator::TickOrchestrator(SolveFn solve, BehaviorList behaviors)
    : solve_(std::move(solve)), behaviors_(std::move(behaviors)) {}

SolveResult TickOrchestrator::solve(const Snapshot& snapshot) {
  ++solveCount_;
  return solve_(snapshot);
}

TickResult TickOrchestrator::tick(const Snapshot& snapshot, const Clock& clock,
                                  TransientStore& store, double dt) {
  SolveResult result = solve(snapshot);
  const StateDelta delta =
      applyBehaviors(behaviors_, snapshot, result, clock, store, dt, &indexCache_);
  // An id marked by markChanged alone also leads here: there is nothing to write back for it, but
  // the second solve still runs.
  if (delta.changedAny()) {
    writeBack(snapshot, delta);
    // No third solve: what the behaviours make of this one is seen on the next tick.
    result = solve(snapshot);
  }
  // These faults come from behaviours that read the first solve, even where result now holds the
  // second.
  if (delta.faults.empty() && delta.breakerCurrents.empty()) return {result};
  return {result.withFaults(delta.faults, delta.breakerCurrents)};
}

}  // namespace korvane
