/*
 * Completes a circuit from exactly two known values. Both solvers first record which inputs count
 * as supplied, and pairError rejects any other number of them, leaving the numeric results empty.
 * Otherwise the pair selects the formulas for the remaining values, and the AC solver then splits
 * apparent power and impedance into components by power factor.
 */
#include "calculators/calculations/ohms_law.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane {

namespace {

// The supplied values' names in order, or the error for a count other than two.
std::optional<std::string> pairError(const std::vector<std::string>& given) {
  if (given.size() < 2) return "need2";
  if (given.size() > 2) return "too many";
  return std::nullopt;
}

}  // namespace

DcResult solveDc(std::optional<double> v, std::optional<double> i, std::optional<double> r,
                 std::optional<double> p) {
  DcResult out;
  const auto supplied = [](std::optional<double> x) { return x && std::isfinite(*x); };
  if (supplied(v)) out.given.push_back("V");
  if (supplied(i)) out.given.push_back("I");
  if (supplied(r)) out.given.push_back("R");
  if (supplied(p)) out.given.push_back("P");
  // Assigns and tests in one step: a set error ends the call with no names left in given.
  if ((out.error = pairError(out.given))) {
    out.given.clear();
    return out;
  }
  // Names were pushed in the order V, I, R, P, so only six pairs can occur and the last branch
  // must be RP.
  const std::string pair = out.given[0] + out.given[1];
  if (pair == "VI") {
    out.v = v, out.i = i, out.r = *v / *i, out.p = *v * *i;
  } else if (pair == "VR") {
    out.v = v, out.r = r, out.i = *v / *r, out.p = *v * *v / *r;
  } else if (pair == "VP") {
    out.v = v, out.p = p, out.i = *p / *v, out.r = *v * *v / *p;
  } else if (pair == "IR") {
    out.i = i, out.r = r, out.v = *i * *r, out.p = *i * *i * *r;
  } else if (pair == "IP") {
    out.i = i, out.p = p, out.v = *p / *i, out.r = *p / (*i * *i);
  } else {  // RP
    out.r = r, out.p = p, out.v = std::sqrt(*p * *r), out.i = std::sqrt(*p / *r);
  }
  return out;
}

AcResult solveAc(std::optional<double> v, std::optional<double> i, std::optional<double> s,
                 double pf) {
  AcResult out;
  const auto supplied = [](std::optional<double> x) { return x && std::isfinite(*x) && *x > 0; };
  if (supplied(v)) out.given.push_back("V");
  if (supplied(i)) out.given.push_back("I");
  if (supplied(s)) out.given.push_back("S");
  if ((out.error = pairError(out.given))) {
    out.given.clear();
    return out;
  }
  double volts, amps, va;
  if (supplied(v) && supplied(i)) {
    volts = *v, amps = *i, va = volts * amps;
  } else if (supplied(v)) {
    volts = *v, va = *s, amps = va / volts;
  } else {
    amps = *i, va = *s, volts = va / amps;
  }
  // The max keeps a factor just above 1 from giving a negative root. At 230 V, 10 A and 0.8 this
  // is 0.6, so 1840 W and 1380 var.
  const double sinPhi = std::sqrt(std::max(0.0, 1 - pf * pf));
  const double z = volts / amps;
  out.v = volts, out.i = amps, out.s = va;
  out.p = va * pf;
  out.q = va * sinPhi;
  out.z = z;
  out.r = z * pf;
  out.x = z * sinPhi;
  out.phi = std::acos(std::clamp(pf, 0.0, 1.0)) * 180 / std::numbers::pi;
  return out;
}

}  // namespace korvane
