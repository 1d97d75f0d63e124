#include "engine/trace_power.h"

#include "engine/trace/trace_phases.h"

namespace korvane {

SolveResult tracePower(const Snapshot& snapshot) {
  trace::TraceState s(snapshot);
  trace::setup(s);
  trace::seedSources(s);
  trace::neutralSearch(s);
  trace::liveSearch(s);
  trace::drives(s);
  trace::sensorOutputs(s);
  trace::plcInputs(s);
  trace::transformers(s);
  trace::choppers(s);
  trace::firstDirection(s);
  trace::completePaths(s);
  trace::nets(s);
  trace::driveLineVoltage(s);
  trace::nodalLoads(s);
  trace::motorRotation(s);
  trace::nodalSolve(s);
  trace::liveBetweenEnergized(s);
  trace::flowingFlags(s);
  trace::voltmeterLeads(s);
  trace::directionAtLoads(s);
  trace::returnDirection(s);
  trace::loadPower(s);
  trace::meterReadings(s);
  trace::converterProps(s);
  trace::pushButtonLamps(s);
  return trace::result(s);
}

}  // namespace korvane
