// One simulation step: solve, run the behaviours, write back their requests, solve again
// when anything changed, attach faults and breaker currents.
#pragma once

#include <functional>
#include <vector>

#include "engine/behaviors/behavior.h"
#include "engine/circuit_index.h"

namespace korvane {

struct TickResult {
  SolveResult result;
};

using BehaviorList = std::vector<const Behavior*>;

// Runs every behaviour of the list once, in order, on one shared delta; the searches' index
// of the circuit comes from `indexCache` when one is given.
StateDelta applyBehaviors(const Snapshot& snapshot, const SolveResult& result, const Clock& clock,
                          TransientStore& store, double dt);
StateDelta applyBehaviors(const BehaviorList& behaviors, const Snapshot& snapshot,
                          const SolveResult& result, const Clock& clock, TransientStore& store,
                          double dt, CircuitIndexCache* indexCache = nullptr);

// Writes a delta's requested states, then its energized flags, into the components.
void writeBack(const Snapshot& snapshot, const StateDelta& delta);

class TickOrchestrator {
 public:
  using SolveFn = std::function<SolveResult(const Snapshot&)>;

  TickOrchestrator();  // solves with cachedTracePower()
  explicit TickOrchestrator(SolveFn solve);
  // Tests drive the pipeline with behaviours of their own; the product uses the fixed list.
  TickOrchestrator(SolveFn solve, BehaviorList behaviors);

  TickResult tick(const Snapshot& snapshot, const Clock& clock, TransientStore& store, double dt);

  // Solves run so far; one per tick, two when a behaviour requested a change.
  long long solveCount() const { return solveCount_; }

 private:
  SolveResult solve(const Snapshot& snapshot);

  SolveFn solve_;
  BehaviorList behaviors_;
  CircuitIndexCache indexCache_;  // the searches' index, kept while the circuit's shape stays
  long long solveCount_ = 0;
};

// tracePower with a TraceCache of its own, so the solves of a tick (and of the ticks after
// it) number the circuit once while its structure stays the same. Copies share the cache.
TickOrchestrator::SolveFn cachedTracePower();

class SolveDriver {
 public:
  virtual ~SolveDriver() = default;
  virtual TickResult solve(const Snapshot& snapshot, const Clock& clock, TransientStore& store,
                           double dt) = 0;
};

class SyncSolveDriver final : public SolveDriver {
 public:
  SyncSolveDriver() = default;
  explicit SyncSolveDriver(TickOrchestrator orchestrator)
      : orchestrator_(std::move(orchestrator)) {}

  TickResult solve(const Snapshot& snapshot, const Clock& clock, TransientStore& store,
                   double dt) override {
    return orchestrator_.tick(snapshot, clock, store, dt);
  }
  const TickOrchestrator& orchestrator() const { return orchestrator_; }

 private:
  TickOrchestrator orchestrator_;
};

}  // namespace korvane
