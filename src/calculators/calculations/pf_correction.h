// Power-factor correction: the load resolved from what the user knows about it, and the
// capacitor bank that lifts its power factor to a target.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// A "known values" mode: which pair of quantities describes the load, and how the page's
// first two fields are labelled, defaulted and validated for it.
struct PfMode {
  std::string_view id;
  std::string_view label;
  std::string_view aLabel;
  std::string_view bLabel;
  bool bIsPf;  // b is a power factor and must not exceed 1
  std::string_view aDefault;
  std::string_view bDefault;
  bool pEntered;   // the active power is typed in rather than derived
  bool pfEntered;  // the existing power factor is typed in rather than derived
};

// The six modes in the order of the page's select.
inline constexpr std::array<PfMode, 6> pfModes{{
    {"P_PF", "Active power (kW) & PF", "Active power (kW)", "Existing PF (cosφ₁)", true, "100",
     "0.70", true, true},
    {"P_Q", "Active power (kW) & reactive (kVAR)", "Active power (kW)", "Reactive (kVAR)", false,
     "100", "70", true, false},
    {"S_PF", "Apparent (kVA) & PF", "Apparent (kVA)", "Existing PF (cosφ₁)", true, "100", "0.80",
     false, true},
    {"VI_PF", "Voltage, current & PF", "Line current (A)", "Existing PF (cosφ₁)", true, "150",
     "0.80", false, true},
    {"VI_P", "Voltage, current & active power", "Line current (A)", "Active power (kW)", false,
     "150", "80", true, false},
    {"VP_Z", "Voltage, active power & impedance", "Active power (kW)", "Load impedance |Z| (Ω)",
     false, "60", "2", true, false},
}};

// Either `error` ("bad" or "pf1") alone, or both numbers without an error.
struct ResolvedLoad {
  std::optional<double> pW;  // active power, W
  std::optional<double> pf;  // existing power factor, never above 1
  std::optional<std::string> error;
};

struct PfcResult {
  double qc;         // var added by the bank
  double cPerPhase;  // F per phase (per capacitor for single phase)
  double s1;         // VA before correction
  double s2;         // VA after correction
  double q1;         // var before correction
  double q2;         // var after correction
  double i1;         // line current before, A
  double i2;         // line current after, A
  double ic;         // capacitor current, A (branch current in delta, line current in star)
  double tan1;
  double tan2;
};

// a and b in the units of the mode's labels (kW, kVAR, kVA, A, Ω); voltage line to line for
// phases "3".
ResolvedLoad resolveLoad(std::string_view mode, std::string_view phases, double a, double b,
                         double voltage);

// Checks nothing: meant for pf2 > pf1 and positive inputs. The connection ("delta" or "star")
// only matters for phases "3".
PfcResult pfc(std::string_view phases, std::string_view connection, double pW, double pf1,
              double pf2, double voltage, double frequency);

}  // namespace korvane
