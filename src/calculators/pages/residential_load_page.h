// The residential load page without its widgets: the state with its initial choices and texts,
// the evaluation of one edit into every text the page shows, and the breakdown table's lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calculators/calc_page.h"

namespace korvane {

struct ResidentialLoadState {
  static constexpr const char* kMethodKeys[] = {"std", "opt", "iec"};
  static constexpr const char* kMethodLabels[] = {"NEC 220 Part III", "NEC 220.82", "IEC 60364"};

  int method = 0;
  int voltage = 0;              // into kServiceVoltages
  std::string areaUnit = "ft";  // "ft" or "m"
  std::string heatSystem = "central";
};

struct ResidentialField {
  const char* key;
  const char* label;
  const char* initial;
};
// The twelve fields in reading order: the first four must be above 0, the rest at least 0.
inline constexpr ResidentialField kResidentialFields[] = {
    {"area", "Dwelling area", "2000"},      {"sa", "Small-appliance circuits", "2"},
    {"laundry", "Laundry circuits", "1"},   {"vaArea", "VA per area", "3"},
    {"range", "Range / cooktop", "12"},     {"dryer", "Electric dryer", "5"},
    {"wh", "Water heater", "4.5"},          {"fixed", "Other fixed appliances", "0"},
    {"nfix", "# fastened appliances", "3"}, {"heat", "Heating load (kW)", "0"},
    {"cool", "Cooling / AC (kW)", "10.8"},  {"ev", "EV charging (kW)", "0"},
};
inline constexpr int kResidentialPositiveFields = 4;

// The fields' texts by key, in the order of kResidentialFields.
struct ResidentialTexts {
  std::string area = "2000", sa = "2", laundry = "1", vaArea = "3", range = "12", dryer = "5",
              wh = "4.5", fixed = "0", nfix = "3", heat = "0", cool = "10.8", ev = "0";
};

// One line of the breakdown: a demand row, or the total.
struct BreakdownLine {
  std::string label;
  std::string value;  // "5625 VA"; "— VA" for a value that is not finite
};

struct ResidentialBreakdown {
  std::vector<BreakdownLine> rows;
  BreakdownLine total;
};

struct ResidentialView : CalcView {
  std::optional<ResidentialBreakdown> breakdown;  // only while results are shown
};

ResidentialView residentialLoadView(const ResidentialLoadState& state,
                                    const ResidentialTexts& texts);

}  // namespace korvane
