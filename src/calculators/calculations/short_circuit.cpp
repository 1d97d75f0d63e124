#include "calculators/calculations/short_circuit.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// √1.01: splits the grid impedance into X = 0.995·Z and R = 0.1·X.
constexpr double kGridSplit = 1.004987562112089;
constexpr double kGridRToX = 0.1;

}  // namespace

double scVoltageFactor(std::string_view level, std::string_view basis) {
  const std::string_view key = level == "mv" ? "mv" : "lv";
  for (const ScVoltageFactor& row : scVoltageFactors) {
    if (row.level == key) return basis == "min" ? row.min : row.max;
  }
  return 1;  // unreachable: both levels are in the table
}

ScResult shortCircuit(const ScInput& in) {
  const double sqrt3 = std::sqrt(3.0);
  ScResult r;
  r.c = scVoltageFactor(in.level, in.basis);

  if (in.skVa > 0) {
    r.xQ = ((r.c * in.un) * in.un / in.skVa) / kGridSplit;
    r.rQ = kGridRToX * r.xQ;
  }

  r.zT = ((in.uk / 100) * in.un * in.un) / in.snVa;
  r.rT = (in.pcuW * in.un * in.un) / (in.snVa * in.snVa);
  // A copper loss that reaches the impedance leaves no reactance rather than an imaginary one.
  r.xT = std::sqrt(std::max(0.0, r.zT * r.zT - r.rT * r.rT));

  r.rk = r.rQ + r.rT + in.rCable;
  r.xk = r.xQ + r.xT + in.xCable;
  r.zk = std::sqrt(r.rk * r.rk + r.xk * r.xk);

  r.ik3 = r.c * in.un / (sqrt3 * r.zk);
  // Without reactance the peak factor takes its upper bound 2.0.
  r.rx = r.xk > 0 ? r.rk / r.xk : 0;
  r.kappa = 1.02 + 0.98 * std::exp(-3 * r.rx);
  r.ip = std::sqrt(2.0) * r.kappa * r.ik3;
  r.ik2 = (sqrt3 / 2) * r.ik3;
  r.ik1 = sqrt3 * r.c * in.un / (2 * r.zk + in.z0Ratio * r.zk);
  return r;
}

}  // namespace korvane
