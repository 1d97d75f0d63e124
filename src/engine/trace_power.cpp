#include "engine/trace_power.h"

#include "engine/trace/trace_phases.h"

namespace korvane {

TraceCache::TraceCache() = default;
TraceCache::~TraceCache() = default;

std::shared_ptr<const trace::TraceTopology> TraceCache::topologyFor(const Snapshot& snapshot) {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (lock.owns_lock() && topology_ && topology_->matches(snapshot)) return topology_;
  auto made = std::make_shared<trace::TraceTopology>();
  made->build(snapshot);
  if (lock.owns_lock()) {
    topology_ = made;
    ++builds_;
  }
  return made;
}

namespace {

SolveResult runPhases(trace::TraceState& s) {
  trace::setup(s);
  trace::seedSources(s);
  trace::neutralSearch(s);
  trace::liveSearch(s);
  trace::drives(s);
  trace::sensorOutputs(s);
  trace::plcInputs(s);
  trace::transformers(s);
  trace::choppers(s);
  trace::firstDirection(s);
  trace::completePaths(s);
  trace::nets(s);
  trace::driveLineVoltage(s);
  trace::nodalLoads(s);
  trace::motorRotation(s);
  trace::nodalSolve(s);
  trace::liveBetweenEnergized(s);
  trace::flowingFlags(s);
  trace::voltmeterLeads(s);
  trace::directionAtLoads(s);
  trace::returnDirection(s);
  trace::loadPower(s);
  trace::meterReadings(s);
  trace::converterProps(s);
  trace::pushButtonLamps(s);
  return trace::result(s);
}

}  // namespace

SolveResult tracePower(const Snapshot& snapshot) {
  trace::TraceState s(snapshot);
  return runPhases(s);
}

SolveResult tracePower(const Snapshot& snapshot, TraceCache& cache) {
  trace::TraceState s(snapshot, cache.topologyFor(snapshot));
  return runPhases(s);
}

}  // namespace korvane
