/*
 * Searches depth first from each start over internal pairs and wires, carrying the loads met on
 * the way. Only reaching a return terminal credits those loads, so a branch that dies out adds
 * none. The branches share just the result, whose call counter ends the search at the limit.
 */
#include "reference_walk.h"

#include <set>

#include "engine/conduction.h"
#include "engine/trace/trace_types.h"
#include "engine/winding_terminal.h"

namespace korvane::testing {
namespace {

using trace::compIdOf;
using trace::nk;
using trace::tidOf;

class Walker {
 public:
  Walker(const trace::TraceState& s, long maxCalls, ReferenceWalk& out)
      : s_(s), maxCalls_(maxCalls), out_(out) {}

  // cameByWire is true at a start and after a wire, false after an internal pair. A load is
  // crossed only when it is true, so going R to N to Y inside one load is refused.
  void findPaths(const std::string& key, std::vector<std::string> loads,
                 std::set<std::string> visited, bool cameByWire) {
    if (++out_.calls > maxCalls_) {
      out_.finished = false;
      return;
    }
    if (visited.contains(key)) return;
    visited.insert(key);
    const std::string compId(compIdOf(key));
    const std::string tid(tidOf(key));
    const CompInstance* comp = s_.compOf(key);
    const bool isLoad = comp && isLoadType(comp->defId);
    if (isLoad && std::find(loads.begin(), loads.end(), compId) == loads.end()) {
      loads.push_back(compId);
    }
    // The load list is extended before this test, so a load whose own terminal is a return
    // terminal is credited too.
    if (s_.returnTerminals.contains(key)) {
      out_.energizedLoads.insert(loads.begin(), loads.end());
      return;
    }
    // A winding terminal is recorded even if no return is reached, and the path leaves it only by
    // wire, never through the motor.
    if (comp && isThreePhaseMotorType(comp->defId) && isWindingTerminal(tid)) {
      out_.motorTerminalsReached[compId].insert(tid);
      for (const AdjEntry& e : s_.adjacency(key)) findPaths(e.otherKey, loads, visited, true);
      return;
    }
    if (comp && !(isLoad && !cameByWire)) {
      for (const TermPair& p : getInternalPairs(*comp)) {
        const std::string keyA = nk(compId, p.first);
        const std::string keyB = nk(compId, p.second);
        if (p.first == tid && !visited.contains(keyB) &&
            (isConductive(*comp, p.first, p.second) || isLoad)) {
          findPaths(keyB, loads, visited, false);
        }
        if (p.second == tid && !visited.contains(keyA) &&
            (isConductive(*comp, p.second, p.first) || isLoad)) {
          findPaths(keyA, loads, visited, false);
        }
      }
    }
    for (const AdjEntry& e : s_.adjacency(key)) {
      // Leaving a load by a terminal other than L is barred where the junction also meets two live
      // load terminals; one such neighbour is allowed, and a return terminal is exempt.
      if (isLoad && tid != "L" && !s_.returnTerminals.contains(e.otherKey) &&
          feedsOtherLiveLoads(e.otherKey, key)) {
        continue;
      }
      findPaths(e.otherKey, loads, visited, true);
    }
  }

 private:
  bool feedsOtherLiveLoads(const std::string& junction, const std::string& key) const {
    int count = 0;
    for (const AdjEntry& e : s_.adjacency(junction)) {
      const CompInstance* c = s_.compOf(e.otherKey);
      if (e.otherKey != key && c && isLoadType(c->defId) && s_.volt(e.otherKey) > 0) ++count;
    }
    return count >= 2;
  }

  const trace::TraceState& s_;
  const long maxCalls_;
  ReferenceWalk& out_;
};

}  // namespace

ReferenceWalk referenceWalk(const trace::TraceState& s, long maxCalls) {
  ReferenceWalk out;
  Walker walker(s, maxCalls, out);
  for (const std::string& start : s.pathStarts) {
    walker.findPaths(start, {}, {}, true);
    if (!out.finished) break;
  }
  return out;
}

}  // namespace korvane::testing
