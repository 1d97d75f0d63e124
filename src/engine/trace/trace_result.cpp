#include "engine/number_text.h"
#include "engine/trace/trace_phases.h"

namespace korvane::trace {

namespace {

// Bad circuit data (a supply of 1e308 V, a digit run past the double range, a divisor near
// zero) can overflow on the way through the trace; no voltage leaves it infinite or NaN.
// (Load power figures are made finite where they are put.)
void makeFinite(TraceState& s) {
  for (auto& [key, nv] : s.nodeV) nv.v = finiteFigure(nv.v);
  for (auto& [id, we] : s.wireEnergy) we.v = finiteFigure(we.v);
}

}  // namespace

SolveResult result(TraceState& s) {
  makeFinite(s);
  SolveResultFields f;
  f.nodeV = std::move(s.nodeV);
  f.compPower = std::move(s.compPower);
  f.wireEnergy = std::move(s.wireEnergy);
  f.motorRotation = std::move(s.motorRotation);
  return SolveResult(std::move(f));
}

}  // namespace korvane::trace
