// Apparent, real and reactive power and the phase angle of a single-phase or balanced
// three-phase load from its voltage, current and power factor.
#pragma once

namespace korvane {

struct PowerResult {
  double s;    // VA
  double p;    // W
  double q;    // VAR
  double phi;  // degrees
};

// `phases` 3 takes √3 × V × I as the apparent power, any other value V × I.
PowerResult powerFromVi(int phases, double volts, double amps, double pf);

}  // namespace korvane
