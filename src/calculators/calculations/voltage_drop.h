// Voltage drop of one cable run, and the conductor material constants that the wire sizing
// shares with it. Pure and throw-free: an unknown code gives NaN figures instead of a failure.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace korvane {

struct ConductorMaterial {
  std::string_view code;  // "Cu" or "Al"
  double rho20;           // resistivity at 20 °C, Ω·mm²/m
  double alpha;           // temperature coefficient, 1/°C
};

// The one material table of both the voltage drop and the wire size calculations.
inline constexpr std::array<ConductorMaterial, 2> kConductorMaterials{{
    {"Cu", 0.01851, 0.004},
    {"Al", 0.0294, 0.004},
}};

struct CableReactance {
  std::string_view code;  // "multi" (multicore) or "uni" (single-core cables)
  double ohmPerKmAt50Hz;
};

inline constexpr std::array<CableReactance, 2> kCableReactance50Hz{{
    {"multi", 0.08},
    {"uni", 0.09},
}};

// The material of `code`, or nullptr for a code outside the table.
const ConductorMaterial* findConductorMaterial(std::string_view code);

// Resistance of one conductor in Ω/m at `tempC`: ρ20 / area × (1 + α·(T − 20)); NaN for an
// unknown material. The temperature is not clamped.
double conductorOhmPerM(std::string_view material, double areaMm2, double tempC);

// sin φ of a power factor; a factor above 1 gives 0 rather than NaN.
double sinPhiOf(double pf);

struct VdInput {
  std::string material;  // "Cu" or "Al"
  std::string system;    // "dc", "1ph" or "3ph"
  std::string cable;     // "multi" or "uni"
  double csaMm2 = 0;
  double tempC = 0;  // conductor operating temperature
  int parallel = 1;  // conductors in parallel per phase, N
  double freqHz = 0;
  double pf = 0;
  double currentA = 0;
  double lengthM = 0;  // one-way route length
  double sourceV = 0;
};

struct VdResult {
  double dropV = 0;
  double dropPct = 0;  // of sourceV; 0 when there is no positive source voltage
  double loadV = 0;
  double lossW = 0;
  double rOhmKm = 0;  // one conductor at tempC, before division by N
  double xOhmKm = 0;  // reactance used, before division by N
};

VdResult vdrop(const VdInput& in);

}  // namespace korvane
