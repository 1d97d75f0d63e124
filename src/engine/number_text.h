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

// Shortest text of a number: whole numbers without a point ("12"), else the shortest
// text that reads back as the same double ("12.5").
std::string jsNum(double x);

// Shortest text that reads back as the same double, whole numbers with ".0" ("16.0").
std::string doubleText(double x);

// Fixed decimals, the exact binary value rounded half away from zero ("18.2").
std::string toFixed(double x, int decimals);

}  // namespace korvane
