// The breaker sizing page without its widgets: its choices and texts with the values it opens
// with, the evaluation of one edit into every text the page shows, and where the trip-curve
// sketch puts its band, thermal curve and marker.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calculators/calc_page.h"
#include "calculators/pages/circuit_drawings.h"

namespace korvane {

// Input keys, also the inputs' object names.
inline constexpr char kBkStandard[] = "standard";
inline constexpr char kBkSystem[] = "system";
inline constexpr char kBkLoadType[] = "load_type";
inline constexpr char kBkLoad[] = "load";
inline constexpr char kBkVoltage[] = "V";
inline constexpr char kBkPf[] = "pf";
inline constexpr char kBkEff[] = "eff";
inline constexpr char kBkDuty[] = "duty";
inline constexpr char kBkDevice[] = "device";
inline constexpr char kBkOverload[] = "overload";
inline constexpr char kBkDemand[] = "dem";
inline constexpr char kBkMargin[] = "fut";
inline constexpr char kBkAmbient[] = "amb";
inline constexpr char kBkIz[] = "Iz";
inline constexpr char kBkIk[] = "ik";

struct BreakerSizingState {
  static constexpr const char* kStandardCodes[] = {"iec", "bs", "nec"};
  static constexpr const char* kSystemCodes[] = {"dc", "1", "2", "3"};

  int standard = 0;  // 0 IEC, 1 BS 7671, 2 NEC
  int system = 3;    // 0 DC, 1 single, 2 two, 3 three phase
  int loadType = 0;  // 0 general, 1 motor
  std::string unit = "kW";
  double duty = 1.25;
  double device = 2.5;
  double overload = 1.25;
  std::string load = "50";
  std::string voltage = "400";
  std::string pf = "0.85";
  std::string eff = "0.9";
  std::string demand = "1";
  std::string margin = "0";
  std::string ambient = "30";
  std::string iz = "90";
  std::string ik = "6";
};

struct BreakerChoice {
  double value;
  const char* label;
};
inline constexpr BreakerChoice kBreakerDuties[] = {{1.0, "Non-continuous"},
                                                   {1.25, "Continuous (≥3h, 125%)"}};
inline constexpr BreakerChoice kBreakerDevices[] = {{2.5, "Inverse-time CB (250%)"},
                                                    {1.75, "Time-delay fuse (175%)"},
                                                    {3.0, "Non-time-delay fuse (300%)"},
                                                    {8.0, "Instant-trip CB (800%)"}};
inline constexpr BreakerChoice kBreakerOverloads[] = {{1.25, "SF≥1.15 / ≤40°C (125%)"},
                                                      {1.15, "Other (115%)"}};
inline constexpr const char* kBreakerUnits[] = {"A", "kW", "kVA", "HP"};

struct BreakerDrawing {
  std::string curve;
  int startMultiple = 1;
  int ratingA = 0;
};

struct BreakerSizingView : CalcView {
  std::optional<BreakerDrawing> drawing;
};

BreakerSizingView evaluateBreakerSizing(const BreakerSizingState& state);

// The magnetic trip range of a curve letter in multiples of In: B 3–5, C 5–10, D 10–20; any
// other letter 5–10.
struct TripBand {
  double lo;
  double hi;
};
TripBand mcbTripBand(std::string_view curve);

// The sketch's log axes in its 460 × 240 design box: multiples of In 1..30 along x 54..430,
// seconds 100..0.01 along y 24..196.
double breakerCurveX(double multiple);
double breakerCurveY(double seconds);
// The thermal curve's points: M = 1.1, 1.1², … while M ≤ `bandLow`, at
// t = min(80 / (M² − 1) + 0.02, 100).
std::vector<DesignPoint> breakerThermalCurve(double bandLow);

}  // namespace korvane
