// The relay setting page without its widgets: its choices and texts with the values it opens
// with, the standard switch, the evaluation of one edit into every text the page shows, and
// where the time-current drawing puts its axes, curve and operating point.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calculators/calc_page.h"
#include "calculators/calculations/relay_setting.h"
#include "calculators/pages/circuit_drawings.h"

namespace korvane {

// Input keys, also the inputs' object names.
inline constexpr char kRlStandard[] = "standard";
inline constexpr char kRlCurve[] = "curve";
inline constexpr char kRlCtPrimary[] = "ctP";
inline constexpr char kRlPickup[] = "Is";
inline constexpr char kRlMultiplier[] = "tms";
inline constexpr char kRlFault[] = "If";
inline constexpr char kRlHighset[] = "hs";

struct RelaySettingState {
  enum Standard { kIec = 0, kIeee = 1 };

  int standard = kIec;
  std::string curve = "SI";  // a key of the standard's curve table
  std::string ctPrimary = "400";
  std::string ctSecondary = "1";  // "1" or "5"
  std::string pickup = "400";
  std::string multiplier = "0.3";  // TMS under IEC, time dial under IEEE
  std::string fault = "2000";
  std::string highset = "0";  // multiple of the pickup; 0 is off
};

// A standard pick: a curve key the new table lacks becomes its first key, and the multiplier
// text becomes the standard's typical "0.3" (IEC) or "5" (IEEE) over what was typed.
void pickRelayStandard(RelaySettingState& state, int standard);

// The curve options of the standard in force, (key, name) in table order.
std::vector<std::pair<std::string, std::string>> relayCurveOptions(int standard);

struct RelayDrawing {
  std::string standard;  // "iec" or "ieee"
  std::optional<CurveIec> iec;
  std::optional<CurveIeee> ieee;
  double multiplier = 0;
  double psm = 0;
  double seconds = 0;
};

struct RelaySettingView : CalcView {
  std::optional<RelayDrawing> drawing;
};

RelaySettingView evaluateRelaySetting(const RelaySettingState& state);

// The drawing's log axes in its 480 × 300 design box: PSM 1.1..30 along x 52..452 (not
// clamped), seconds 100..0.01 along y 20..250 (clamped to that range first).
double relayTccX(double psm);
double relayTccY(double seconds);
// The curve's points from PSM 1.1 by × 1.06 while PSM ≤ 30; times that are not finite or above
// 100 s are left out.
std::vector<DesignPoint> relayTccCurve(const RelayDrawing& d);
// The operating point, when the relay trips within 100 s.
std::optional<DesignPoint> relayTccPoint(const RelayDrawing& d);

}  // namespace korvane
