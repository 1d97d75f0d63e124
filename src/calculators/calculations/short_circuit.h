// Three-phase, line-to-line and line-to-earth short-circuit currents of a fault fed from a grid
// through one transformer and one cable, far from any generator.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

struct ScInput {
  std::string level = "lv";   // "mv" medium voltage, anything else low voltage
  std::string basis = "max";  // "min" minimum currents, anything else maximum
  double un = 0;              // V, nominal voltage at the fault
  double skVa = 0;            // VA, grid short-circuit power; 0 or less is an infinite bus
  double uk = 0;              // %, transformer short-circuit voltage
  double snVa = 0;            // VA, transformer rating
  double pcuW = 0;            // W, transformer copper losses
  double rCable = 0;          // Ω
  double xCable = 0;          // Ω
  double z0Ratio = 1;         // Z0/Z1 for the line-to-earth fault
};

struct ScResult {
  double c = 0;
  double zT = 0;
  double rT = 0;
  double xT = 0;
  double rQ = 0;
  double xQ = 0;
  double rk = 0;
  double xk = 0;
  double zk = 0;
  double ik3 = 0;  // A
  double ip = 0;   // A, peak
  double ik2 = 0;  // A
  double ik1 = 0;  // A
  double kappa = 0;
  double rx = 0;
};

// Voltage factor c by level and basis.
struct ScVoltageFactor {
  std::string_view level;
  double max;
  double min;
};

inline constexpr ScVoltageFactor scVoltageFactors[] = {
    {"lv", 1.05, 0.95},
    {"mv", 1.10, 1.00},
};

// The voltage factor for a level and basis ("mv" else low voltage; "min" else maximum).
double scVoltageFactor(std::string_view level, std::string_view basis);

ScResult shortCircuit(const ScInput& input);

}  // namespace korvane
