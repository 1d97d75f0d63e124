/*
 * Splits apparent power into real and reactive parts; a power factor above 1 yields zero reactive
 * power and zero angle instead of NaN.
 */
#include "calculators/calculations/power.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane {

PowerResult powerFromVi(int phases, double volts, double amps, double pf) {
  const double k = phases == 3 ? std::numbers::sqrt3 : 1.0;
  const double s = k * volts * amps;
  return {.s = s,
          .p = s * pf,
          .q = s * std::sqrt(std::max(0.0, 1 - pf * pf)),
          .phi = std::acos(std::clamp(pf, 0.0, 1.0)) * 180 / std::numbers::pi};
}

}  // namespace korvane
