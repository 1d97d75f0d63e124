/*
 * Computes the voltage drop and heat loss of a cable run from resistance and reactance per length.
 * The material lookup feeds the resistance, which is corrected for temperature and then shared
 * among the parallel conductors. An unknown material, or an unknown cable in AC, becomes NaN and
 * spreads through the arithmetic into the results.
 */
#include "calculators/calculations/voltage_drop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace korvane {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ω/km of the cable at `freqHz`; reactance grows in proportion to the frequency.
double reactanceOhmPerKm(std::string_view system, std::string_view cable, double freqHz) {
  // Returns before the lookup, so a DC run needs no valid cable code.
  if (system == "dc") return 0;
  for (const auto& row : kCableReactance50Hz) {
    if (row.code == cable) return row.ohmPerKmAt50Hz * freqHz / 50;
  }
  return kNaN;
}

}  // namespace

const ConductorMaterial* findConductorMaterial(std::string_view code) {
  for (const auto& m : kConductorMaterials) {
    if (m.code == code) return &m;
  }
  return nullptr;
}

double conductorOhmPerM(std::string_view material, double areaMm2, double tempC) {
  const ConductorMaterial* m = findConductorMaterial(material);
  if (m == nullptr) return kNaN;
  return m->rho20 / areaMm2 * (1 + m->alpha * (tempC - 20));
}

double sinPhiOf(double pf) { return std::sqrt(std::max(0.0, 1 - pf * pf)); }

VdResult vdrop(const VdInput& in) {
  const double x = reactanceOhmPerKm(in.system, in.cable, in.freqHz);
  const double r = conductorOhmPerM(in.material, in.csaMm2, in.tempC);
  const double n = in.parallel;
  const double rn = r / n;
  const double i = in.currentA;
  const double l = in.lengthM;

  VdResult out;
  if (in.system == "dc") {
    out.dropV = 2 * i * rn * l;
  } else {
    const double k = in.system == "3ph" ? std::numbers::sqrt3 : 2.0;
    // The reactance is per km and the resistance per metre, hence the division by 1000.
    out.dropV = k * i * l * (in.pf * rn + (x / 1000) / n * sinPhiOf(in.pf));
  }
  const double conductors = in.system == "3ph" ? 3.0 : 2.0;
  // Each of N parallel conductors carries i / N, so their joint loss is i² · r / N per metre.
  out.lossW = conductors * i * i * rn * l;
  out.dropPct = in.sourceV > 0 ? out.dropV / in.sourceV * 100 : 0;
  out.loadV = in.sourceV - out.dropV;
  out.rOhmKm = r * 1000;
  out.xOhmKm = x;
  return out;
}

}  // namespace korvane
