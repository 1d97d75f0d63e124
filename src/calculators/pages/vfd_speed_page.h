// The VFD speed page without its widgets: the state with its initial choices and texts, the
// evaluation of one edit into every text the page shows, and the geometry of its two drawings
// (speed dial and V/f curve) in their design units.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calculators/calc_page.h"
#include "calculators/pages/circuit_drawings.h"

namespace korvane {

struct VfdSpeedState {
  static constexpr const char* kModes[] = {"Frequency → Speed", "Speed → Frequency"};
  static constexpr int kPoles[] = {2, 4, 6, 8, 10, 12};
  static constexpr int kBaseFrequencies[] = {50, 60};

  int mode = 0;  // 0 frequency to speed, 1 speed to frequency
  int poles = 4;
  int baseHz = 50;
};

// The fields' keys and initial texts; both mode fields keep their texts across mode switches.
struct VfdField {
  const char* key;
  const char* label;
  const char* initial;
};
inline constexpr VfdField kVfdSlip{"slip", "Rated slip (%)", "3"};
inline constexpr VfdField kVfdFout{"fout", "Output frequency (Hz)", "30"};
inline constexpr VfdField kVfdNout{"nout", "Target speed (RPM)", "900"};
inline constexpr VfdField kVfdVolts{"V", "Rated voltage (V)", "400"};
inline constexpr VfdField kVfdFmax{"fmax", "Max output freq (Hz)", "60"};

struct VfdTexts {
  std::string slip = kVfdSlip.initial;
  std::string fout = kVfdFout.initial;
  std::string nout = kVfdNout.initial;
  std::string volts = kVfdVolts.initial;
  std::string fmax = kVfdFmax.initial;
};

// What the two drawings are given.
struct VfdDrawing {
  double speed = 0;      // actual speed, rpm
  double fullScale = 0;  // 120 × maximum frequency ÷ poles, rpm
  double baseHz = 0;
  double f = 0;  // operating frequency
  double fmax = 0;
  double voltsPerHz = 0;
  double ratedVolts = 0;
};

struct VfdView : CalcView {
  std::optional<VfdDrawing> drawing;
};

VfdView vfdSpeedView(const VfdSpeedState& state, const VfdTexts& texts);

// Speed dial: a half circle of radius 92 about (150, 130) in a 300 × 170 box.
struct VfdDial {
  static constexpr DesignPoint kCentre{150, 130};
  static constexpr double kRadius = 92;

  double fraction;  // speed ÷ max(full scale, 1), within 0..1
  DesignPoint needleTip;
};
VfdDial vfdDial(double speed, double fullScale);

// V/f curve in a 440 × 150 box: x(f) = 40 + 380·f/F, 0 V at y 120, the rated voltage at y 18.
struct VfdCurve {
  static constexpr double kLeft = 40;
  static constexpr double kRight = 420;
  static constexpr double kBottom = 120;
  static constexpr double kTop = 18;

  double axisTop;  // F: the largest of the maximum, the operating and 1.2 × the base frequency
  double baseX;
  double outX;
  double pointY;
};
// The point's height follows the frequency's share of the base frequency, which is the
// voltage's share of the rated voltage for every voltage above 0 and keeps a rated voltage of
// 0 drawable.
VfdCurve vfdCurve(double baseHz, double f, double fmax);

// The drawn pieces of a dashed segment from p to q: dashes of `dash` every `dash + gap`, the
// last cut at q; nothing for a segment of length 0.
std::vector<std::pair<DesignPoint, DesignPoint>> dashSegments(DesignPoint p, DesignPoint q,
                                                              double dash, double gap);

}  // namespace korvane
