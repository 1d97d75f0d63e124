#include "engine/trace/trace_phases.h"

namespace korvane::trace {

void firstDirection(TraceState& s) {}
void liveBetweenEnergized(TraceState& s) {}
void flowingFlags(TraceState& s) {}
void voltmeterLeads(TraceState& s) {}
void directionAtLoads(TraceState& s) {}
void returnDirection(TraceState& s) {}

}  // namespace korvane::trace
