#include "engine/trace/trace_phases.h"

namespace korvane::trace {

void loadPower(TraceState& s) {}
void meterReadings(TraceState& s) {}
void pushButtonLamps(TraceState& s) {}

}  // namespace korvane::trace
