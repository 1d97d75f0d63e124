#include "engine/trace/trace_phases.h"

namespace korvane::trace {

void drives(TraceState& s) {}
void sensorOutputs(TraceState& s) {}
void plcInputs(TraceState& s) {}
void transformers(TraceState& s) {}
void choppers(TraceState& s) {}
void converterProps(TraceState& s) {}

}  // namespace korvane::trace
