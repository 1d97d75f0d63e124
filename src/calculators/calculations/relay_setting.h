// IDMT overcurrent relay operating times on the standard inverse curves of IEC 60255-151 and
// IEEE C37.112, with the two curve tables in the order the relay page lists them.
#pragma once

#include <array>
#include <string_view>

namespace korvane {

struct CurveIec {
  double k;
  double alpha;
  std::string_view name;
};

struct CurveIeee {
  double a;
  double b;
  double p;
  std::string_view name;
};

template <typename Curve>
struct CurveEntry {
  std::string_view key;
  Curve curve;
};

inline constexpr std::array<CurveEntry<CurveIec>, 4> iecCurves{{
    {"SI", {0.14, 0.02, "Standard Inverse"}},
    {"VI", {13.5, 1.0, "Very Inverse"}},
    {"EI", {80.0, 2.0, "Extremely Inverse"}},
    {"LTI", {120.0, 1.0, "Long-Time Inverse"}},
}};

inline constexpr std::array<CurveEntry<CurveIeee>, 3> ieeeCurves{{
    {"MI", {0.0515, 0.114, 0.02, "Moderately Inverse"}},
    {"VI", {19.61, 0.491, 2.0, "Very Inverse"}},
    {"EI", {28.2, 0.1217, 2.0, "Extremely Inverse"}},
}};

// The curve under `key`, or none.
template <typename Curve, std::size_t N>
const Curve* findCurve(const std::array<CurveEntry<Curve>, N>& curves, std::string_view key) {
  for (const auto& entry : curves) {
    if (entry.key == key) return &entry.curve;
  }
  return nullptr;
}

// Operating time in seconds for a plug-setting multiplier and a time multiplier (TMS or TD):
// the IEC formula for standard "iec" with `iec`, else the IEEE one with `ieee` (the caller passes
// the record of its standard). A PSM of 1 or less never operates: +∞; a NaN PSM gives NaN.
double tripTime(const CurveIec* iec, const CurveIeee* ieee, std::string_view standard, double psm,
                double multiplier);

}  // namespace korvane
