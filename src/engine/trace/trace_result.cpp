#include "engine/trace/trace_phases.h"

namespace korvane::trace {

SolveResult result(TraceState& s) {
  SolveResultFields f;
  f.nodeV = std::move(s.nodeV);
  f.compPower = std::move(s.compPower);
  f.wireEnergy = std::move(s.wireEnergy);
  f.motorRotation = std::move(s.motorRotation);
  return SolveResult(std::move(f));
}

}  // namespace korvane::trace
