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

// Every field, so a kept result is only ever reused for the very circuit it was made for.
// A differently held terminal list counts as a change, and so does a NaN anywhere.
bool sameComponent(const CompInstance& a, const CompInstance& b) {
  return a.id == b.id && a.defId == b.defId && a.state == b.state && a.energized == b.energized &&
         a.terminals == b.terminals && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
         a.rot == b.rot && a.defVersion == b.defVersion && a.name == b.name && a.props == b.props;
}

// Once this many kept circuits in a row changed before their result was ever reused, the
// circuit is kept on one solve in 32 only: a copy and its comparisons cost a large circuit
// about a tenth of a solve, and a circuit that has come to rest is taken up again within 16
// ticks.
constexpr int kFutileBeforeSparseKeeping = 2;
constexpr long long kSparseKeepingPeriod = 32;

}  // namespace

bool TraceCache::isKept(const Snapshot& snapshot) const {
  if (!settled_) return false;
  const Settled& k = *settled_;
  if (k.comps.size() != snapshot.comps.size() || k.wires != snapshot.wires) return false;
  for (std::size_t i = 0; i < k.comps.size(); ++i) {
    if (!sameComponent(k.comps[i], snapshot.comps[i])) return false;
  }
  return true;
}

void TraceCache::keep(const Snapshot& snapshot, long long given, const SolveResult& result) {
  ++solves_;
  // The solve changed nothing in the kept circuit it was given: it is settled.
  if (given != 0 && given == generation_ && isKept(snapshot)) {
    settled_->result = result;
    return;
  }
  if (settled_ && !settled_->reused) ++futile_;
  settled_.reset();
  ++generation_;
  if (futile_ >= kFutileBeforeSparseKeeping && solves_ % kSparseKeepingPeriod != 0) return;
  settled_.emplace(Settled{snapshot.comps, snapshot.wires, std::nullopt, false});
  ++generation_;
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
  // The kept circuit this solve was given, by its generation; 0: none.
  long long given = 0;
  {
    std::unique_lock lock(cache.mutex_, std::try_to_lock);
    if (lock.owns_lock() && cache.isKept(snapshot)) {
      if (cache.settled_->result) {
        ++cache.reuses_;
        cache.settled_->reused = true;
        cache.futile_ = 0;
        return *cache.settled_->result;
      }
      given = cache.generation_;
    }
  }
  trace::TraceState s(snapshot, cache.topologyFor(snapshot));
  SolveResult result = runPhases(s);
  std::unique_lock lock(cache.mutex_, std::try_to_lock);
  if (lock.owns_lock()) cache.keep(snapshot, given, result);
  return result;
}

}  // namespace korvane
