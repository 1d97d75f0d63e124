// Rounding and number texts used in results and messages. Rounding is half away
// from zero everywhere; texts never depend on the process locale.
#pragma once

#include <string>

namespace korvane {

// x rounded to `decimals` places, halves away from zero (as round(x * 10^d) / 10^d).
double roundTo(double x, int decimals);

// A figure fit to leave the engine: x itself when finite, an overflow as the largest finite
// value of its sign (so that "above zero" still holds where it held), NaN as 0.
double finiteFigure(double x);

// Shortest text of a number, as a script engine writes it: whole numbers without a point
// ("12"), else the shortest text that reads back as the same double ("12.5", "0.0005");
// exponent form from 10^21 and below 10^-6 ("1e+21", "1e-7").
std::string jsNum(double x);

// As jsNum, but whole numbers below 10^21 end in ".0" ("16.0").
std::string doubleText(double x);

// Fixed decimals, the exact binary value rounded half away from zero ("18.2").
std::string toFixed(double x, int decimals);

}  // namespace korvane
