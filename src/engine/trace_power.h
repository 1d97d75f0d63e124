// The electrical solve: live and neutral terminals, node voltages, wire flow, load
// power and motor rotation for one instant of a circuit.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/models/snapshot.h"
#include "engine/models/solve_result.h"

namespace korvane {

namespace trace {
struct TraceTopology;
}

// What the solves of one circuit share while its components and wires stay the same: the
// numbering of terminal keys and the wire graph. A solve checks that the snapshot still
// has the same lists, ids, types, terminal lists and wire ends before reusing it, and
// numbers afresh otherwise; only states and properties may change between solves.
class TraceCache {
 public:
  TraceCache();
  ~TraceCache();
  TraceCache(const TraceCache&) = delete;
  TraceCache& operator=(const TraceCache&) = delete;

  // The numbering for `snapshot`: the kept one when it still matches, else a new one
  // that is kept from now on. Builds afresh without keeping while another solve holds
  // the cache.
  std::shared_ptr<const trace::TraceTopology> topologyFor(const Snapshot& snapshot);

  // Numberings made so far (tests prove reuse with it).
  long long builds() const { return builds_; }

 private:
  std::mutex mutex_;
  std::shared_ptr<const trace::TraceTopology> topology_;
  long long builds_ = 0;
};

// Writes run-time properties ("_" keys, "lampOn") into the snapshot's components as a
// side effect; never throws on missing or unreadable data.
SolveResult tracePower(const Snapshot& snapshot);
// The same solve, reusing the cache's numbering while the circuit's structure is unchanged.
SolveResult tracePower(const Snapshot& snapshot, TraceCache& cache);

// The record a supply terminal carries, or none.
std::optional<NodeV> getSourceVoltage(const CompInstance& comp, std::string_view tid);

}  // namespace korvane
