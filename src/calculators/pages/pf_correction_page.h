// The power-factor correction page without its widgets: the state with its initial choices
// and texts, the evaluation of one edit into every text the page shows, and the power
// triangle's geometry and labels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calculators/calc_page.h"
#include "calculators/calculations/pf_correction.h"

namespace korvane {

// Input ids: the four fields carry their validity keys.
inline constexpr char kPfA[] = "a";
inline constexpr char kPfB[] = "b";
inline constexpr char kPfTarget[] = "pf2";
inline constexpr char kPfVoltage[] = "V";
inline constexpr char kPfConnection[] = "connection";

struct PfCorrectionState {
  static constexpr const char* kSystemLabels[] = {"1-Phase", "3-Phase"};
  static constexpr const char* kConnectionLabels[] = {"Delta", "Star"};

  int system = 1;      // 0 single phase, 1 three phase
  int connection = 0;  // 0 delta, 1 star; kept while single phase hides it
  std::string mode = "P_PF";
  std::string frequency = "50";
  std::string steps = "4";
};

struct PfTexts {
  std::string a = "100", b = "0.70", target = "0.95", voltage = "400";
};

// The mode of `id`; the first mode for an unknown id.
const PfMode& pfMode(std::string_view id);

// The triangle in its 460 × 240 design space: one scale u (design units per kW or kVAR) for
// both sides, so the angles stay true.
struct PfTriangleDrawing {
  static constexpr double kOriginX = 60;
  static constexpr double kOriginY = 200;

  double u = 0;
  double pLen = 0;
  double q1Len = 0;
  double q2Len = 0;
  std::string pLabel, s1Label, s2Label, qcLabel;
};

// Powers in W, var and VA.
PfTriangleDrawing pfTriangleDrawing(double pW, double q1, double q2, double s1, double s2,
                                    double qc);

struct PfView : CalcView {
  std::optional<PfTriangleDrawing> triangle;  // only while a correction is shown
};

PfView pfCorrectionView(const PfCorrectionState& state, const PfTexts& texts);

}  // namespace korvane
