// Generator fuel: consumption at a load level, the runtime on a tank and the fuel costs.
#pragma once

#include <array>
#include <string_view>

namespace korvane {

struct Fuel {
  std::string_view key;
  double sfc;    // fuel units per kWh of output
  double price;  // default price per fuel unit
  std::string_view unit;
  std::string_view name;
};

// In the order of the page's fuel choice.
inline constexpr std::array<Fuel, 3> fuels{{
    {"diesel", 0.27, 1.3, "L", "Diesel"},
    {"ng", 0.3, 0.45, "m³", "Natural gas"},
    {"lpg", 0.4, 0.9, "L", "Propane"},
}};

struct FuelResult {
  double outKw;
  double ratePerH;  // fuel units per hour
  double runtimeH;  // on the tank; infinite when nothing is consumed
  double costPerH;
  double costPerDay;
  double tankCost;
};

// No checks: the page validates its fields first.
FuelResult fuelCalc(double ratingKw, double loadPct, double sfcPerKwh, double tank, double price);

}  // namespace korvane
