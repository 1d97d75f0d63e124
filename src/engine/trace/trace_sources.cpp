#include "engine/trace/trace_phases.h"

namespace korvane::trace {

void setup(TraceState& s) {}
void seedSources(TraceState& s) {}
void neutralSearch(TraceState& s) {}
void liveSearch(TraceState& s) {}

}  // namespace korvane::trace
