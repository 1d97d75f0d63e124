// Ohm's law: a DC circuit from any two of voltage, current, resistance and power, and a
// single-phase AC circuit from its power factor and any two of voltage, current and apparent
// power. Neither routine fails: a division by zero gives an infinity or NaN.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct DcResult {
  std::optional<double> v, i, r, p;
  std::optional<std::string> error;  // "need2" or "too many"
  std::vector<std::string> given;    // of "V", "I", "R", "P", in that order
};

struct AcResult {
  std::optional<double> v, i, s, p, q, z, r, x, phi;  // phi in degrees
  std::optional<std::string> error;
  std::vector<std::string> given;  // of "V", "I", "S", in that order
};

// A value is supplied when present and finite (zero and negative ones count).
DcResult solveDc(std::optional<double> v, std::optional<double> i, std::optional<double> r,
                 std::optional<double> p);

// A value is supplied when present, finite and above zero.
AcResult solveAc(std::optional<double> v, std::optional<double> i, std::optional<double> s,
                 double pf);

}  // namespace korvane
