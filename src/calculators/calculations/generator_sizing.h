// Generator sizing: the sea-level rating that carries the running load with its margin and
// the step while the largest motor starts, derated for the site and the rating class.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvane {

struct GenStartMethod {
  double startMult;  // starting kVA over running kVA; 0 for no motor start
  double startPf;    // power factor while starting: the real-power part only, shown with it
  std::string_view label;
};

// In the order of the page's select.
inline constexpr std::array<GenStartMethod, 5> genStartMethods{{
    {6.0, 0.3, "DOL (6× / PF 0.3)"},
    {3.0, 0.4, "Star-Delta (3× / 0.4)"},
    {2.5, 0.5, "Soft starter (2.5× / 0.5)"},
    {1.5, 0.8, "VFD (1.5× / 0.8)"},
    {0.0, 0.0, "No motor start"},
}};

// Standard generator sizes in kVA, ascending.
inline constexpr std::array<double, 24> genStdSizes{8,   10,  15,  20,   30,   40,   50,   60,
                                                    75,  100, 125, 150,  200,  250,  300,  400,
                                                    500, 625, 750, 1000, 1250, 1500, 2000, 2500};

// Fraction of the nameplate rating each ISO 8528 rating class may carry.
struct GenRatingCeiling {
  std::string_view key;
  double ceiling;
};

// Emergency standby, prime and continuous power, in the order of the page's choice.
inline constexpr std::array<GenRatingCeiling, 3> genRatingCeilings{{
    {"esp", 1.0},
    {"prp", 0.8},
    {"cop", 0.7},
}};

// The ceiling of a rating-class key; none for a key outside the table.
std::optional<double> genRatingCeiling(std::string_view key);

struct GenResult {
  double runKva;      // running load, as passed in
  double motorKva;    // running kVA of the largest motor
  double startKva;    // motorKva × the start multiple, 0 without a motor start
  double stepKva;     // running load − motor running kVA + motor starting kVA
  double altDerate;   // 0 to 0.5
  double tempDerate;  // 0 to 0.4
  double siteFactor;  // (1 − altDerate) × (1 − tempDerate)
  double requiredKva;
  std::optional<double> stdKva;  // none above 2500 kVA
  bool startGoverns;             // the step exceeds the running load with margin
};

// enteredMotorKva is given only when the motor was entered in kVA; motorKw is then unused.
// The motor's starting kVA is its running kVA times the start multiple, however it was entered.
// An unknown rating class has no ceiling: the required rating is not a number and no
// standard size is found.
GenResult gensize(std::string_view rating, std::optional<double> enteredMotorKva, double runKva,
                  double loadPf, double marginPct, double motorKw, double startMult,
                  double altitudeM, double ambientC);

// The first standard size at or above kva; none above 2500 kVA or for a value that is not a
// number.
std::optional<double> genNextStd(double kva);

}  // namespace korvane
