/*
 * Rounds to whole minutes before splitting off the hours, so 0.995 h (59.7 min) prints "1h 0m" and
 * never "60 min".
 */
#include "calculators/pages/hours_minutes.h"

#include <cmath>

#include "calculators/calc_format.h"

namespace korvane {

std::string hoursMinutes(double hours, std::string_view notFinite) {
  if (!std::isfinite(hours)) return std::string(notFinite);
  const double minutes = std::round(hours * 60);
  if (minutes < 60) return fmtN(minutes, 0) + " min";
  const double whole = std::floor(minutes / 60);
  return fmtN(whole, 0) + "h " + fmtN(minutes - whole * 60, 0) + "m";
}

}  // namespace korvane
