// The generator sizing page without its widgets: the state with its initial choices and texts,
// the unit conversions in front of the sizing, the evaluation of one edit into every text the
// page shows, and the four bars of its drawing.
#pragma once

#include <optional>
#include <string>

#include "calculators/calc_page.h"

namespace korvane {

struct GeneratorSizingState {
  static constexpr const char* kRatingLabels[] = {"Standby ESP", "Prime PRP", "Continuous COP"};

  int rating = 0;       // a row of genRatingCeilings
  int startMethod = 0;  // a row of genStartMethods
  std::string loadUnit = "kW";
  std::string motorUnit = "kW";
};

// The rating class toggle's id.
inline constexpr const char* kGenRatingChoice = "rating";

struct GenField {
  const char* key;
  const char* label;
  const char* initial;
};
inline constexpr GenField kGenRun{"run", "Running load", "80"};
inline constexpr GenField kGenPf{"pf", "Load power factor", "0.8"};
inline constexpr GenField kGenMargin{"margin", "Safety margin (%)", "20"};
inline constexpr GenField kGenMotor{"mot", "Largest motor", "22"};
inline constexpr GenField kGenAltitude{"alt", "Altitude (m)", "0"};
inline constexpr GenField kGenTemp{"temp", "Ambient temp (°C)", "25"};

struct GenSizingTexts {
  std::string run = kGenRun.initial;
  std::string pf = kGenPf.initial;
  std::string margin = kGenMargin.initial;
  std::string motor = kGenMotor.initial;
  std::string altitude = kGenAltitude.initial;
  std::string temp = kGenTemp.initial;
};

// The drawing's four bars in kVA; the genset is 0 without a standard size.
struct GenBars {
  double running = 0;
  double withMargin = 0;
  double step = 0;
  double genset = 0;
};

struct GeneratorSizingView : CalcView {
  std::optional<GenBars> bars;
};

GeneratorSizingView generatorSizingView(const GeneratorSizingState& state,
                                        const GenSizingTexts& texts);

}  // namespace korvane
