// Breaker sizing: the load current, the ambient derating and the standard rating that covers
// it, with the trip curve, the motor overload setting and the check against the cable.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvane {

// NEC 240.6 standard ratings, A.
inline constexpr std::array<int, 30> necBreakerRatings{
    15,  20,  25,  30,  35,  40,  45,  50,  60,  70,  80,  90,  100, 110,  125,
    150, 175, 200, 225, 250, 300, 350, 400, 450, 500, 600, 700, 800, 1000, 1200};

// IEC / BS standard ratings, A.
inline constexpr std::array<int, 23> iecBreakerRatings{6,   10,  13,  16,  20,  25,   32,  40,
                                                       50,  63,  80,  100, 125, 160,  200, 250,
                                                       315, 400, 500, 630, 800, 1000, 1250};

struct AmbientDerate {
  double tempC;
  double factor;  // multiplies the breaker's carrying capacity; 1.0 at 30 °C
};

// Ascending by temperature.
inline constexpr std::array<AmbientDerate, 10> breakerAmbientDerate{{
    {20, 1.08},
    {25, 1.04},
    {30, 1.0},
    {35, 0.96},
    {40, 0.91},
    {45, 0.87},
    {50, 0.82},
    {55, 0.77},
    {60, 0.71},
    {65, 0.64},
}};

struct BreakerInput {
  std::string standard = "iec";  // "iec", "bs" or "nec"
  std::string loadKind = "gen";  // "gen" or "motor"
  std::string system = "3";      // "dc", "1", "2" or "3"
  std::string unit = "A";        // unit of `load`: "A", "kW", "kVA" or "HP"
  double load = 0;
  double voltage = 0;  // V, line to line on the phase systems
  double pf = 0;       // for "kW" and "HP" on AC
  double eff = 0;      // fraction, for "HP"
  double demand = 1;
  double marginPct = 0;
  double ambientC = 30;
  double cableIz = 0;            // A
  double dutyFactor = 1;         // NEC general loads: 1.0 or 1.25 for continuous duty
  double overloadFactor = 1.25;  // motors: 1.25 or 1.15
  double deviceFactor = 2.5;     // NEC motors: the 430.52 device multiple
};

struct BreakerResult {
  bool outOfRange = false;
  double ib = 0;         // A, base (full-load) current
  double derate = 0;     // ambient factor
  double designA = 0;    // A
  double requiredA = 0;  // A, what the rating must reach
  double utilPct = 0;
  std::optional<double> overloadA;   // motors only
  std::optional<double> branchMaxA;  // NEC motors only
  int ratingA = 0;
  std::string_view curve;  // "C" general, "D" motor, "" out of range
  bool cableOk = false;
  int startMultiple = 1;
};

// The one answer when no standard rating fits.
inline constexpr BreakerResult breakerOutOfRange{.outOfRange = true,
                                                 .ib = 0,
                                                 .derate = 0,
                                                 .designA = 0,
                                                 .requiredA = 0,
                                                 .utilPct = 0,
                                                 .overloadA = std::nullopt,
                                                 .branchMaxA = std::nullopt,
                                                 .ratingA = 0,
                                                 .curve = "",
                                                 .cableOk = false,
                                                 .startMultiple = 1};

// Load current in A. pf is taken as 1 on "dc" and is not used for "kVA"; eff only for "HP".
// An unknown unit gives NaN.
double breakerToCurrent(std::string_view unit, std::string_view system, double value,
                        double voltage, double pf = 0, double eff = 0);

// Ambient derating factor, interpolated linearly in breakerAmbientDerate and held at its ends;
// 1 for a temperature that is not a number.
double breakerInterp(double ambientC);

// First rating >= current, none above the last rating or for NaN.
std::optional<int> breakerNextUp(std::span<const int> ratings, double current);

// Last rating <= current, none below the first rating or for NaN.
std::optional<int> breakerPrevDown(std::span<const int> ratings, double current);

BreakerResult sizeBreaker(const BreakerInput& input);

}  // namespace korvane
