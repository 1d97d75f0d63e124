// Number texts of the calculator pages. Every fixed or significant-digit text rounds the exact
// stored value, exact ties away from zero (0.125 to 2 decimals is "0.13"); shortest texts read
// back as the same double. Never the process locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// "—" for a value that is not finite; with `decimals`, fixed notation with that many; else 0
// decimals from a magnitude of 100, 1 from 10, otherwise 2.
std::string fmtN(double value, std::optional<int> decimals = std::nullopt);

// "—" for a value that is not finite; with `decimals`, fixed notation with that many; else 1
// decimal from a magnitude of 100, 2 from 1, otherwise 3.
std::string fmtFlc(double value, std::optional<int> decimals = std::nullopt);

// The result figures of the newer pages: as fmtFlc, but zero is "0" whatever the decimals, and
// a negative value keeps its sign when it rounds to zero ("-0.000").
std::string fmtP(double value, std::optional<int> digits = std::nullopt);

// "∞" for a value that is not finite (NaN included), "0" for zero; 3 significant digits from a
// magnitude of 1000 or below 0.01; else 1 decimal from 100, 2 from 1, otherwise 3.
std::string fmt(double value);

struct KiloScaled {
  double value;
  std::string_view prefix;  // "k" or ""
};
// (value ÷ 1000, "k") from a magnitude of 1000, else (value, "").
KiloScaled scaleKilo(double value);

// A resistance in ohms in engineering form: "4.7 kΩ", "1 kΩ", "47 mΩ", "5.0 kΩ" (4999.96 Ω
// rounds to 4 significant digits), "0 Ω"; below 1 mΩ the shortest text ("0.0005 Ω").
std::string eng(double ohms);

// The operands of the method lines: a whole value as integer digits ("230"), any other as the
// shortest text that reads back as the same value ("0.30000000000000004").
std::string numText(double value);

// Fixed notation with `decimals` (held to 0..100), ties away from zero; from a magnitude of
// 10^21 the shortest text instead ("1e+21").
std::string fixedText(double value, int decimals);

// `digits` significant digits (1..100): plain decimals while the decimal exponent lies in
// -6..digits-1 ("0.00500"), else a mantissa and exponent ("1.15e+3", "1.23e-7").
std::string precisionText(double value, int digits);

// base^exponent; exact in 64-bit integers when both are whole and the exponent is not
// negative, falling back to the floating power where the integer power would overflow.
double powd(double base, double exponent);

}  // namespace korvane
