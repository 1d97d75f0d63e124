#include "calculators/calculations/pf_correction.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kTwoPi = 6.283185307179586;

// A derived factor this little above unity is rounding in the user's figures, not an error.
constexpr double kPfTolerance = 1.0005;

double lineFactor(std::string_view phases) { return phases == "3" ? kSqrt3 : 1.0; }

ResolvedLoad failed(const char* kind) { return ResolvedLoad{std::nullopt, std::nullopt, kind}; }

}  // namespace

ResolvedLoad resolveLoad(std::string_view mode, std::string_view phases, double a, double b,
                         double voltage) {
  const double k = lineFactor(phases);
  double p = 0;
  double pf = 0;
  // Derived factors use 2 for a zero apparent power so that it fails as "pf1".
  const auto ratio = [](double power, double s) { return s > 0 ? power / s : 2.0; };
  if (mode == "P_PF") {
    p = a * 1000;
    pf = b;
  } else if (mode == "P_Q") {
    p = a * 1000;
    const double q = b * 1000;
    pf = p / std::sqrt(p * p + q * q);
  } else if (mode == "S_PF") {
    p = a * 1000 * b;
    pf = b;
  } else if (mode == "VI_PF") {
    p = k * voltage * a * b;
    pf = b;
  } else if (mode == "VI_P") {
    p = b * 1000;
    pf = ratio(p, k * voltage * a);
  } else if (mode == "VP_Z") {
    p = a * 1000;
    pf = ratio(p, voltage * voltage / b);  // V²/|Z| for one and three phases alike
  }
  if (!std::isfinite(pf) || !(pf > 0)) return failed("bad");
  if (pf > kPfTolerance) return failed("pf1");
  return ResolvedLoad{p, std::min(pf, 1.0), std::nullopt};
}

PfcResult pfc(std::string_view phases, std::string_view connection, double pW, double pf1,
              double pf2, double voltage, double frequency) {
  const double tan1 = std::tan(std::acos(pf1));
  const double tan2 = std::tan(std::acos(pf2));
  const double qc = (tan1 - tan2) * pW;
  const double omega = kTwoPi * frequency;
  const bool threePhase = phases == "3";
  const bool delta = connection == "delta";
  const double v2 = voltage * voltage;

  // In delta each capacitor sits across the line voltage with a third of Qc; in star a third
  // of Qc at V/√3 gives the same C as single phase at V.
  const double c = threePhase && delta ? qc / (3 * omega * v2) : qc / (omega * v2);
  double ic = qc / voltage;
  if (threePhase) ic = delta ? qc / (3 * voltage) : qc / (kSqrt3 * voltage);

  const double kv = lineFactor(phases) * voltage;
  const double s1 = pW / pf1;
  const double s2 = pW / pf2;
  return PfcResult{qc, c, s1, s2, pW * tan1, pW * tan2, s1 / kv, s2 / kv, ic, tan1, tan2};
}

}  // namespace korvane
