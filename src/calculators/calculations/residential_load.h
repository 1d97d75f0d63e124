// Residential service load: the demand of one dwelling by the NEC standard or optional method
// or by IEC domestic diversity, and the standard service size that carries it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// kW values are nameplate kilowatts, taken as kVA.
struct ResInput {
  double areaFt2 = 0;
  double vaPerArea = 0;
  double saCircuits = 0;       // small-appliance branch circuits
  double laundryCircuits = 0;  // laundry branch circuits
  double rangeKw = 0;
  double dryerKw = 0;
  double waterHeaterKw = 0;
  double fixedKw = 0;        // other fastened-in-place appliances, total
  double fastenedCount = 0;  // fastened-in-place appliances, compared only
  double heatKw = 0;
  double coolKw = 0;
  double evKw = 0;
  std::string heatSystem = "central";  // "central", "hp" (heat pump) or "multi" (4+ units)
};

struct ResRow {
  std::string label;
  double va = 0;
};

struct ResResult {
  double generalVa = 0;  // lighting + small appliance + laundry
  double lightingVa = 0;
  double smallApplianceVa = 0;
  double laundryVa = 0;
  double totalVa = 0;  // always the sum of every value of the method, shown or not
  double amps = 0;
  std::vector<ResRow> rows;
  std::optional<int> serviceA;
};

// Standard service sizes in amperes, ascending.
inline constexpr std::array<int, 10> kServiceSizes{100, 125, 150, 175, 200,
                                                   225, 250, 300, 350, 400};

// A service voltage the page offers: the calculation only receives its divisor.
struct ServiceVoltage {
  std::string_view label;
  double divisor;  // V
  std::string_view voltageText;
  std::string_view divisorText;
};

// The three-phase divisor is √3 × 400 to two decimals, as the method line shows it.
inline constexpr std::array<ServiceVoltage, 5> kServiceVoltages{{
    {"120/240V 1Φ", 240, "120/240", "240"},
    {"120/208V 1Φ", 208, "120/208", "208"},
    {"230V 1Φ", 230, "230", "230"},
    {"220V 1Φ", 220, "220", "220"},
    {"400V 3Φ", 692.82, "400", "√3·400"},
}};

// method "std" (NEC standard), "opt" (NEC optional) or anything else (IEC diversity).
ResResult residentialCalc(std::string_view method, const ResInput& input, double divisorVolts);

// The first standard service size at or above amps; none above 400 A or for a value that is
// not a number.
std::optional<int> nextService(double amps);

}  // namespace korvane
