/*
 * Derives fuel rate, runtime and costs from the output at the given load.
 */
#include "calculators/calculations/generator_fuel.h"

#include <limits>

namespace korvane {

FuelResult fuelCalc(double ratingKw, double loadPct, double sfcPerKwh, double tank, double price) {
  FuelResult r{};
  r.outKw = ratingKw * (loadPct / 100);
  // A 100 kW set at 75 % and 0.27 per kWh burns 20.25 an hour, so a tank of 405 lasts 20 hours.
  r.ratePerH = sfcPerKwh * r.outKw;
  r.runtimeH = r.ratePerH > 0 ? tank / r.ratePerH : std::numeric_limits<double>::infinity();
  r.costPerH = r.ratePerH * price;
  r.costPerDay = 24 * r.costPerH;
  r.tankCost = tank * price;
  return r;
}

}  // namespace korvane
