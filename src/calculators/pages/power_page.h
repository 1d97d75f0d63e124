// The power page's view of its texts: the invalid fields and message, or the four tiles, the
// method and the power triangle's cos φ and sin φ.
#pragma once

#include <optional>

#include "calculators/calc_page.h"
#include "calculators/pages/circuit_page_states.h"

namespace korvane {

struct PowerView : CalcView {
  struct Drawing {
    double cosPhi, sinPhi;
  };
  std::optional<Drawing> drawing;  // with the results only
};

// The input ids: the phase toggle and the three fields (also their invalid keys).
inline constexpr char kPowerPhaseId[] = "phase";
inline constexpr char kPowerVoltageId[] = "V";
inline constexpr char kPowerCurrentId[] = "I";
inline constexpr char kPowerPfId[] = "PF";

// This page reads an empty field as NaN rather than as no value: every field is required.
double parsePowerField(std::string_view text);

PowerView evaluatePower(const PowerState& state);

}  // namespace korvane
