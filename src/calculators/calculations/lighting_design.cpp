/*
 * Sizes a lighting layout: the lumen method turns a target level into a fixture count, and the
 * grid spreads a count over the room in near-square cells.
 */
#include "calculators/calculations/lighting_design.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "calculators/calculations/sizing_math.h"

namespace korvane {

LumenResult lumenMethod(double e, double area, double cu, double llf, double lumensPerFixture) {
  const double required = e * area / (cu * llf);
  LumenResult r{required, std::nullopt};
  if (lumensPerFixture > 0) r.fixtures = wholeAsInt(std::ceil(required / lumensPerFixture));
  return r;
}

GridResult gridLayout(int n, double length, double width) {
  // std::round takes halves away from zero.
  const std::optional<int> rounded = wholeAsInt(std::round(std::sqrt(n * length / width)));
  if (!rounded) return GridResult{1, 1};
  const std::int64_t count = n;
  std::int64_t cols = std::max(*rounded, 1);
  // Rounds up: 10 fixtures in a 30 × 20 room give 4 columns and (10 + 3) / 4 = 3 rows, so 12
  // places.
  const std::int64_t rows = std::max<std::int64_t>((count + cols - 1) / cols, 1);
  while (rows * cols < count) ++cols;
  return GridResult{static_cast<int>(rows), static_cast<int>(cols)};
}

}  // namespace korvane
