// The battery backup page without its widgets: the state with its initial choices and texts,
// the chemistry preset, the evaluation of one edit into every text the page shows, and the
// runtime gauge's fraction.
#pragma once

#include <string>

#include "calculators/calc_page.h"

namespace korvane {

struct BatteryBackupState {
  static constexpr const char* kChemLabels[] = {"Flooded", "AGM", "Gel", "LiFePO₄"};
  static constexpr const char* kUnits[] = {"W", "kW", "VA"};

  int chem = 0;
  std::string unit = "W";
};

struct BatteryField {
  const char* key;
  const char* label;
  const char* initial;
};
inline constexpr BatteryField kBatteryFields[] = {
    {"load", "Load", "1000"},
    {"pf", "Load PF (if VA)", "0.9"},
    {"Ah", "Battery capacity (Ah)", "100"},
    {"Vdc", "System DC voltage (V)", "48"},
    {"strings", "Strings in parallel", "1"},
    {"dod", "Depth of discharge (%)", "50"},
    {"eff", "Inverter efficiency (%)", "90"},
    {"k", "Peukert exponent k", "1.25"},
    {"H", "Capacity rated at (h)", "20"},
};

// The fields' texts by key.
struct BatteryTexts {
  std::string load = "1000", pf = "0.9", ah = "100", vdc = "48", strings = "1", dod = "50",
              eff = "90", k = "1.25", h = "20";
};

// What a chemistry writes: k in its shortest text, DoD and efficiency as whole numbers.
struct ChemTexts {
  std::string k, dod, eff;
};
ChemTexts chemTexts(int chem);

struct BatteryView : CalcView {
  double gaugeHours = 0;  // the Peukert runtime the gauge shows
  std::string gaugeText;
};

BatteryView batteryBackupView(const BatteryBackupState& state, const BatteryTexts& texts);

// "1h 14m", "45 min"; "—" for an infinite or NaN runtime.
std::string batteryHm(double hours);

// The gauge's share of its 0..8 h half circle; 0 for an infinite or NaN runtime.
double runtimeGaugeFraction(double hours);

}  // namespace korvane
