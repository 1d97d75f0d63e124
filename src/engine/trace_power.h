// The electrical solve: live and neutral terminals, node voltages, wire flow, load
// power and motor rotation for one instant of a circuit.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/models/snapshot.h"
#include "engine/models/solve_result.h"

namespace korvane {

namespace trace {
struct TraceTopology;
}

// What the solves of one circuit share while its components and wires stay the same: the
// numbering of terminal keys and the wire graph. A solve checks that the snapshot still
// has the same lists, ids, types, terminal lists and wire ends before reusing it, and
// numbers afresh otherwise; only states and properties may change between solves. It
// also keeps the result of a circuit that has come to rest (see Settled below).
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
  // Solves answered with a settled circuit's kept result (tests prove reuse with it).
  long long reuses() const { return reuses_; }

 private:
  friend SolveResult tracePower(const Snapshot& snapshot, TraceCache& cache);

  // A running circuit mostly solves to what it solved to before. The cache keeps the
  // circuit as the last solve left it (components and wires, compared field for field)
  // with that solve's result. Once a solve of exactly that circuit has changed nothing
  // in it, the circuit is settled: a later solve of the same circuit gives the same
  // result and writes the values already there, so the kept result is the answer.
  struct Settled {
    std::vector<CompInstance> comps;
    std::vector<WireData> wires;
    std::optional<SolveResult> result;  // the answer for exactly this circuit, once settled
    bool reused = false;                // whether that answer has served a solve
  };
  // Whether the circuit is the kept one.
  bool isKept(const Snapshot& snapshot) const;
  // After a solve of `snapshot`; `given` is the generation of the kept circuit that was
  // its input, or 0 when its input was another circuit.
  void keep(const Snapshot& snapshot, long long given, const SolveResult& result);

  std::mutex mutex_;
  std::shared_ptr<const trace::TraceTopology> topology_;
  long long builds_ = 0;
  long long reuses_ = 0;
  std::optional<Settled> settled_;
  long long generation_ = 0;  // counts the kept circuits, so a solve knows its own
  // Kept circuits in a row that changed before their result served: a circuit that changes
  // between every two solves is then copied only now and then, so keeping costs it little.
  int futile_ = 0;
  long long solves_ = 0;
};

// Writes run-time properties ("_" keys, "lampOn") into the snapshot's components as a
// side effect; never throws on missing or unreadable data.
SolveResult tracePower(const Snapshot& snapshot);
// The same solve, reusing the cache's numbering while the circuit's structure is unchanged.
SolveResult tracePower(const Snapshot& snapshot, TraceCache& cache);

// The record a supply terminal carries, or none.
std::optional<NodeV> getSourceVoltage(const CompInstance& comp, std::string_view tid);

}  // namespace korvane
