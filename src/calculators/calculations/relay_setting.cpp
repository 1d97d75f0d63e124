/*
 * Evaluates the inverse-time curves, reading only the record its standard selects.
 */
#include "calculators/calculations/relay_setting.h"

#include <limits>

#include "calculators/calc_format.h"

namespace korvane {

double tripTime(const CurveIec* iec, const CurveIeee* ieee, std::string_view standard, double psm,
                double multiplier) {
  // Comes first because at a PSM of 1 the divisor below would be zero.
  if (psm <= 1) return std::numeric_limits<double>::infinity();
  if (standard == "iec") return multiplier * iec->k / (powd(psm, iec->alpha) - 1);
  return multiplier * (ieee->a / (powd(psm, ieee->p) - 1) + ieee->b);
}

}  // namespace korvane
