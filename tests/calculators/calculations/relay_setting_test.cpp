// IDMT operating times on each IEC and IEEE curve, no operation at and below pickup, and the
// curve tables in the order the page lists them.
#include "calculators/calculations/relay_setting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

// Looks the curve up by key and passes null for the other family; the "iec" text tells tripTime
// which pointer to use. A misspelt key would hand it a null curve, so keys must be in the table.
double iec(std::string_view key, double psm, double tms) {
  return tripTime(findCurve(iecCurves, key), nullptr, "iec", psm, tms);
}
double ieee(std::string_view key, double psm, double td) {
  return tripTime(nullptr, findCurve(ieeeCurves, key), "ieee", psm, td);
}

// Time scales with the multiplier. For IEC "VI" at five times pickup, 0.3 × 13.5 / (5 − 1) =
// 1.0125 s.
TEST(RelaySetting, TripTimesOnEachCurve) {
  struct Case {
    bool iecCurve;
    std::string_view key;
    double psm, multiplier, seconds;
  };
  const Case cases[] = {
      {true, "SI", 5, 0.3, 1.2839},   {true, "VI", 5, 0.3, 1.0125}, {true, "EI", 5, 0.3, 1.0},
      {true, "LTI", 5, 0.3, 9.0},     {true, "SI", 2, 1, 10.029},   {true, "SI", 10, 1, 2.971},
      {true, "EI", 1.1, 0.3, 114.29}, {false, "MI", 5, 5, 8.4416},  {false, "VI", 5, 5, 6.5404},
      {false, "EI", 5, 5, 6.4835},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " PSM " + std::to_string(c.psm));
    const double t =
        c.iecCurve ? iec(c.key, c.psm, c.multiplier) : ieee(c.key, c.psm, c.multiplier);
    EXPECT_NEAR(t, c.seconds, 5e-3);  // the figures are rounded
  }
}

// At a multiple of 1 the curve's denominator is zero, and below 1 it would turn negative, so
// infinity stands for no trip. NaN must stay NaN, or a bad input would read as a relay that never
// operates.
TEST(RelaySetting, NoOperationAtOrBelowPickup) {
  for (double psm : {1.0, 0.5, 0.0, -2.0}) {
    EXPECT_EQ(iec("SI", psm, 0.3), INFINITY) << psm;
    EXPECT_EQ(ieee("MI", psm, 5), INFINITY) << psm;
  }
  EXPECT_TRUE(std::isnan(iec("SI", NAN, 0.3)));
}

TEST(RelaySetting, CurveTablesInPageOrder) {
  ASSERT_EQ(iecCurves.size(), 4u);
  EXPECT_EQ(iecCurves[0].key, "SI");
  EXPECT_EQ(iecCurves[3].key, "LTI");
  EXPECT_EQ(iecCurves[3].curve.name, "Long-Time Inverse");
  ASSERT_EQ(ieeeCurves.size(), 3u);
  EXPECT_EQ(ieeeCurves[0].key, "MI");
  EXPECT_EQ(ieeeCurves[2].curve.name, "Extremely Inverse");
  // "SI" exists only in the IEC table, so the miss shows that lookup stays within the table given.
  EXPECT_EQ(findCurve(ieeeCurves, "SI"), nullptr);
  EXPECT_DOUBLE_EQ(findCurve(iecCurves, "VI")->k, 13.5);
  EXPECT_DOUBLE_EQ(findCurve(ieeeCurves, "VI")->a, 19.61);
}

}  // namespace
}  // namespace korvane
