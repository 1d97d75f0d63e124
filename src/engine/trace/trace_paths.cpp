#include "engine/trace/trace_phases.h"

namespace korvane::trace {

void completePaths(TraceState& s) {}
void nets(TraceState& s) {}
void driveLineVoltage(TraceState& s) {}
void nodalLoads(TraceState& s) {}
void motorRotation(TraceState& s) {}
void nodalSolve(TraceState& s) {}

}  // namespace korvane::trace
