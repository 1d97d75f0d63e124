// The motor full-load current page's evaluation: its inputs in, what the page shows out.
#pragma once

#include <optional>

#include "calculators/calc_page.h"
#include "calculators/pages/circuit_page_states.h"

namespace korvane {

// The rating plate's values, present with the results.
struct MotorPlate {
  double kw = 0;
  double hp = 0;
  double volts = 0;
  double flc = 0;
  double tableFlc = 0;
  int phases = 3;
};

struct MotorFlcView : CalcView {
  std::optional<MotorPlate> plate;
};

// Field keys, also the fields' object names.
inline constexpr char kMotorRatedPower[] = "rated_power";
inline constexpr char kMotorVoltage[] = "voltage";
inline constexpr char kMotorEfficiency[] = "efficiency";
inline constexpr char kMotorPowerFactor[] = "power_factor";
inline constexpr char kMotorPhase[] = "phase";
inline constexpr char kMotorUnit[] = "power_unit";

MotorFlcView evaluateMotorFlc(const MotorFlcState& state);

}  // namespace korvane
