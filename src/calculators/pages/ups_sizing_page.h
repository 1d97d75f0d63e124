// The UPS sizing page without its widgets: the state with its initial choices and texts, the
// evaluation of one edit into every text the page shows, and the load bar's level.
#pragma once

#include <optional>
#include <string>

#include "calculators/calc_page.h"

namespace korvane {

struct UpsSizingState {
  static constexpr const char* kRedundancyKeys[] = {"N", "N1", "2N"};
  static constexpr const char* kRedundancyLabels[] = {"N", "N+1", "2N"};
  static constexpr double kOutputPfs[] = {0.8, 0.9, 1.0};
  static constexpr const char* kOutputPfLabels[] = {"0.8", "0.9", "1.0"};
  static constexpr const char* kUnits[] = {"kW", "W", "kVA", "VA"};

  int redundancy = 0;
  int outputPf = 2;
  std::string unit = "kW";
};

struct UpsField {
  const char* key;
  const char* label;
  const char* initial;
};
inline constexpr UpsField kUpsFields[] = {
    {"load", "Connected load", "8"},          {"pf", "Load power factor", "0.9"},
    {"qty", "Quantity / units", "1"},         {"growth", "Future growth (%)", "20"},
    {"util", "Target load on UPS (%)", "80"}, {"module", "Module size (kVA, 0=auto)", "0"},
};

struct UpsTexts {
  std::string load = "8", pf = "0.9", qty = "1", growth = "20", util = "80", module = "0";
};

// The load bar's colour step: green to 80 %, amber to 90 %, red above, whatever the target.
enum class UpsLoadLevel { ok, high, over };
UpsLoadLevel upsLoadLevel(double loadPct);

struct UpsView : CalcView {
  std::optional<double> loadPct;  // the bar's percentage, only while results are shown
};

UpsView upsSizingView(const UpsSizingState& state, const UpsTexts& texts);

}  // namespace korvane
