// The complete-path search exactly as its rules read: every simple path from every
// start, the visited set and the load list copied at each step. Its work grows with the
// number of simple paths, so it serves only as the reference for the product's walk.
#pragma once

#include "engine/trace/trace_state.h"

namespace korvane::testing {

struct ReferenceWalk {
  trace::KeySet energizedLoads;
  trace::KeyMap<trace::KeySet> motorTerminalsReached;
  long calls = 0;
  bool finished = true;  // false when it gave up after `maxCalls` calls
};

// Reads the same state as walkCompletePaths: component index, wire graph, nodeV,
// returnTerminals and pathStarts.
ReferenceWalk referenceWalk(const trace::TraceState& s, long maxCalls);

}  // namespace korvane::testing
