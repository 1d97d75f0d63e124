#include "calculators/calculations/generator_sizing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calculators/calculations/sizing_math.h"

namespace korvane {

namespace {

// 3 % for every 300 m above 150 m, at most half the rating.
double altitudeDerate(double altitudeM) {
  if (altitudeM <= 150) return 0;
  return std::min((altitudeM - 150) / 300 * 0.03, 0.5);
}

// 1 % for every 5.5 °C above 25 °C, at most 40 %.
double temperatureDerate(double ambientC) {
  if (ambientC <= 25) return 0;
  return std::min((ambientC - 25) / 5.5 * 0.01, 0.4);
}

}  // namespace

std::optional<double> genRatingCeiling(std::string_view key) {
  for (const GenRatingCeiling& c : genRatingCeilings) {
    if (c.key == key) return c.ceiling;
  }
  return std::nullopt;
}

GenResult gensize(std::string_view rating, std::optional<double> enteredMotorKva, double runKva,
                  double loadPf, double marginPct, double motorKw, double startMult,
                  double altitudeM, double ambientC) {
  GenResult r{};
  r.runKva = runKva;
  // The running kVA uses the load's power factor. Locked-rotor kVA is a multiple of it; the
  // starting power factor only splits that into real and reactive power, so it never divides.
  r.motorKva = enteredMotorKva ? *enteredMotorKva : motorKw / loadPf;
  if (startMult > 0) r.startKva = r.motorKva * startMult;
  const double runWithMargin = (marginPct / 100 + 1) * runKva;
  r.stepKva = runKva - r.motorKva + r.startKva;
  const double governing = std::max(runWithMargin, r.stepKva);
  r.altDerate = altitudeDerate(altitudeM);
  r.tempDerate = temperatureDerate(ambientC);
  r.siteFactor = (1 - r.altDerate) * (1 - r.tempDerate);
  const double ceiling =
      genRatingCeiling(rating).value_or(std::numeric_limits<double>::quiet_NaN());
  r.requiredKva = governing / r.siteFactor / ceiling;
  r.stdKva = genNextStd(r.requiredKva);
  r.startGoverns = r.stepKva > runWithMargin;
  return r;
}

std::optional<double> genNextStd(double kva) { return firstSizeAtLeast(genStdSizes, kva); }

}  // namespace korvane
