// The complete-path search of phase 11: which loads lie on a path from a live start
// back to a return terminal, and which motor windings some path reaches.
#pragma once

#include "engine/trace/trace_state.h"

namespace korvane::trace {

struct PathWalkResult {
  KeySet energizedLoads;                 // component ids of loads on a complete path
  KeyMap<KeySet> motorTerminalsReached;  // motor id -> winding terminal ids reached
  bool budgetExhausted = false;          // some loads or windings were left undecided
  long searchSteps = 0;                  // work of the exact search (0: the bounds agreed)
};

// Work units (terminals entered or scanned) allowed to the exact search of the loads and
// windings that the linear-time bounds leave open, about a millisecond. Ordinary
// circuits need none; the budget only caps circuits whose one-way junction rules or
// tower lights leave the bounds apart on many paths.
inline constexpr long kPathWalkBudget = 60'000;

// Reads the component index, the wire graph, nodeV, returnTerminals and pathStarts of
// `s`. A walk follows simple paths (a terminal at most once) from each start:
//   - it stops at a return terminal; the loads it touched on the way are energized;
//   - at a winding of a three-phase motor it goes on over wires only;
//   - it crosses a load between the load's paired terminals only when it entered the
//     load by a wire, and any other component where the pair conducts;
//   - it leaves a load terminal other than "L" by a wire only towards a return terminal
//     or a junction that does not feed two other live loads.
// When the budget runs out, the loads still undecided count as not on a complete path
// and the windings as not reached; the nodal solve still energizes every load that
// carries voltage, a three-phase motor with a line voltage included.
// `searchOnly` skips the bounds and leaves every load and winding to the exact search
// (for tests of the search).
PathWalkResult walkCompletePaths(TraceState& s, long budget = kPathWalkBudget,
                                 bool searchOnly = false);

}  // namespace korvane::trace
