/*
 * Picks a standard breaker rating for a load. sizeBreaker converts the load to amperes with
 * breakerToCurrent, takes the ambient factor from breakerInterp, then applies one of two rules:
 * sizeByCarrying for general loads and IEC/BS motors, sizeNecMotor for NEC motors. Both search a
 * rating list with breakerNextUp, and the NEC motor rule also uses breakerPrevDown; these searches
 * rely on ascending lists.
 */
#include "calculators/calculations/breaker_sizing.h"

#include <cmath>
#include <limits>

namespace korvane {

namespace {

constexpr double kWattsPerHp = 746;
constexpr double kUtilCap = 999;
constexpr int kMotorStartMultiple = 6;

double phaseMultiplier(std::string_view system) {
  if (system == "3") return std::sqrt(3.0);
  if (system == "2") return 2;
  return 1;
}

struct Sizing {
  double design = 0;
  double required = 0;
  std::optional<int> rating;
  std::optional<double> branchMax;
};

// A general load, or a motor under IEC/BS: the next standard size above what must be carried.
Sizing sizeByCarrying(std::span<const int> ratings, double design, double derate) {
  Sizing s;
  s.design = design;
  s.required = design / derate;
  s.rating = breakerNextUp(ratings, s.required);
  return s;
}

// NEC motor: the largest standard size within the 430.52 maximum, unless the size needed to
// carry the motor current is larger.
Sizing sizeNecMotor(std::span<const int> ratings, const BreakerInput& in, double ib, double derate,
                    double margin) {
  Sizing s;
  const double branchMax = in.deviceFactor * ib;
  const std::optional<int> withinMax = breakerPrevDown(ratings, branchMax);
  const std::optional<int> carrying = breakerNextUp(ratings, margin * ib / derate);
  s.rating = withinMax;
  // With ib 10 A, deviceFactor 1.5, a 25 % margin and 60 °C, the maximum of 15 A allows 15, but
  // carrying needs 12.5 / 0.71 = 17.6 A, so 20 is taken.
  if (withinMax && carrying && *carrying > *withinMax) s.rating = carrying;
  s.design = ib;
  // Here the field holds a ceiling, whereas sizeByCarrying stores the current the rating must
  // reach.
  s.required = branchMax;
  s.branchMax = branchMax;
  return s;
}

double utilisation(double design, int rating) {
  if (design == 0) return 0;
  const double util = design / rating * 100;
  return util > kUtilCap ? kUtilCap : util;  // NaN stays NaN
}

}  // namespace

double breakerToCurrent(std::string_view unit, std::string_view system, double value,
                        double voltage, double pf, double eff) {
  if (unit == "A") return value;
  const double mult = phaseMultiplier(system);
  if (unit == "kVA") return value * 1000 / (mult * voltage);
  double watts;
  if (unit == "HP") {
    // Horsepower is shaft output, so dividing by efficiency gives the electrical input: 10 HP at
    // 0.9 draws about 8289 W.
    watts = value * kWattsPerHp / eff;
  } else if (unit == "kW") {
    watts = value * 1000;
  } else {
    return std::numeric_limits<double>::quiet_NaN();
  }
  const double factor = system == "dc" ? 1 : pf;
  return watts / (mult * voltage * factor);
}

double breakerInterp(double ambientC) {
  const auto& table = breakerAmbientDerate;
  if (ambientC <= table.front().tempC) return table.front().factor;
  if (ambientC >= table.back().tempC) return table.back().factor;
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    const AmbientDerate& lo = table[i];
    const AmbientDerate& hi = table[i + 1];
    if (lo.tempC <= ambientC && ambientC <= hi.tempC) {
      // At 42 °C: 0.91 + 2 / 5 * (0.87 - 0.91) = 0.894.
      return lo.factor + (ambientC - lo.tempC) / (hi.tempC - lo.tempC) * (hi.factor - lo.factor);
    }
  }
  return 1;
}

std::optional<int> breakerNextUp(std::span<const int> ratings, double current) {
  for (int rating : ratings) {
    if (rating >= current) return rating;
  }
  return std::nullopt;
}

std::optional<int> breakerPrevDown(std::span<const int> ratings, double current) {
  std::optional<int> found;
  for (int rating : ratings) {
    // Later matches overwrite earlier ones, so the result is the largest only because the list
    // ascends.
    if (rating <= current) found = rating;
  }
  return found;
}

BreakerResult sizeBreaker(const BreakerInput& in) {
  const bool nec = in.standard == "nec";
  const bool motor = in.loadKind == "motor";
  const std::span<const int> ratings =
      nec ? std::span<const int>(necBreakerRatings) : std::span<const int>(iecBreakerRatings);
  const double ib = breakerToCurrent(in.unit, in.system, in.load, in.voltage, in.pf, in.eff);
  const double derate = breakerInterp(in.ambientC);
  const double margin = in.marginPct / 100 + 1;

  Sizing s;
  if (!motor) {
    const double duty = nec ? in.dutyFactor : 1;
    s = sizeByCarrying(ratings, in.demand * ib * duty * margin, derate);
  } else if (nec) {
    s = sizeNecMotor(ratings, in, ib, derate, margin);
  } else {
    s = sizeByCarrying(ratings, in.demand * ib * margin, derate);
  }
  // An unknown unit ends here too, because its NaN current fails every rating comparison.
  if (!s.rating) return breakerOutOfRange;

  BreakerResult r;
  r.ib = ib;
  r.derate = derate;
  r.designA = s.design;
  r.requiredA = s.required;
  r.utilPct = utilisation(s.design, *s.rating);
  if (motor) r.overloadA = in.overloadFactor * ib;
  r.branchMaxA = s.branchMax;
  r.ratingA = *s.rating;
  r.curve = motor ? "D" : "C";
  // The cable is checked against the breaker rating, not the load: a 50 A breaker on a 45 A cable
  // fails even when ib is 40 A.
  r.cableOk = *s.rating <= in.cableIz;
  r.startMultiple = motor ? kMotorStartMultiple : 1;
  return r;
}

}  // namespace korvane
