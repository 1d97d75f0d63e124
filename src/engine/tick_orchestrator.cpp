#include "engine/tick_orchestrator.h"

#include "engine/trace_power.h"

namespace korvane {

StateDelta applyBehaviors(const Snapshot& snapshot, const SolveResult& result, const Clock& clock,
                          TransientStore& store, double dt) {
  StateDelta delta;
  for (const Behavior* b : behaviorList()) b->apply(snapshot, result, delta, clock, store, dt);
  return delta;
}

void writeBack(const Snapshot& snapshot, const StateDelta& delta) {
  // Where two components share an id, the later one in the list wins.
  OrderedMap<CompInstance*> byId;
  for (CompInstance& c : snapshot.comps) byId.set(c.id, &c);
  for (const auto& [id, state] : delta.states) {
    if (CompInstance* const* c = byId.find(id)) (*c)->state = state;
  }
  for (const auto& [id, on] : delta.energized) {
    if (CompInstance* const* c = byId.find(id)) (*c)->energized = on;
  }
}

TickOrchestrator::TickOrchestrator() : solve_(tracePower) {}
TickOrchestrator::TickOrchestrator(SolveFn solve) : solve_(std::move(solve)) {}

SolveResult TickOrchestrator::solve(const Snapshot& snapshot) {
  ++solveCount_;
  return solve_(snapshot);
}

TickResult TickOrchestrator::tick(const Snapshot& snapshot, const Clock& clock,
                                  TransientStore& store, double dt) {
  SolveResult result = solve(snapshot);
  const StateDelta delta = applyBehaviors(snapshot, result, clock, store, dt);
  if (delta.changedAny()) {
    writeBack(snapshot, delta);
    // No third solve: what the behaviours make of this one is seen on the next tick.
    result = solve(snapshot);
  }
  if (delta.faults.empty() && delta.breakerCurrents.empty()) return {result};
  return {result.withFaults(delta.faults, delta.breakerCurrents)};
}

}  // namespace korvane
