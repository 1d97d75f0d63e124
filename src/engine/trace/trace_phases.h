// The phases of tracePower, in their binding order.
#pragma once

#include "engine/trace/trace_state.h"

namespace korvane::trace {

// Numbers the keys and sizes the per-key arrays that the later phases index, so nothing may run
// before it.
void setup(TraceState& s);                 // 1
void seedSources(TraceState& s);           // 2
void neutralSearch(TraceState& s);         // 3
void liveSearch(TraceState& s);            // 4
void drives(TraceState& s);                // 5
void sensorOutputs(TraceState& s);         // 6
void plcInputs(TraceState& s);             // 7
void transformers(TraceState& s);          // 8
void choppers(TraceState& s);              // 9
void firstDirection(TraceState& s);        // 10
void completePaths(TraceState& s);         // 11
// Net roots and names are settled here, before nodalLoads, motorRotation and nodalSolve use them.
void nets(TraceState& s);                  // 12
void driveLineVoltage(TraceState& s);      // 13
void nodalLoads(TraceState& s);            // 14
// Reads the voltages of the searches, so it must stay ahead of nodalSolve, which overwrites them.
void motorRotation(TraceState& s);         // 15
void nodalSolve(TraceState& s);            // 16
void liveBetweenEnergized(TraceState& s);  // 17
void flowingFlags(TraceState& s);          // 18
void voltmeterLeads(TraceState& s);        // 19
void directionAtLoads(TraceState& s);      // 20
void returnDirection(TraceState& s);       // 21
void loadPower(TraceState& s);             // 22
void meterReadings(TraceState& s);         // 23
void converterProps(TraceState& s);        // 24: drives, transformers, choppers, PLC inputs
void pushButtonLamps(TraceState& s);       // 24: lamp flag of illuminated push buttons
// Replaces infinite or NaN voltages, then moves the maps out of the state, which must not be read
// for results afterwards.
SolveResult result(TraceState& s);         // 25

}  // namespace korvane::trace
