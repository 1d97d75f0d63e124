// Lighting design: fixtures needed by the lumen method, their grid over the room, and the
// target levels of common spaces.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvane {

struct LumenResult {
  double requiredLm;  // lumens required at the working plane
  // None when the lumens per fixture are not above 0, or the count is not a finite whole
  // number in range.
  std::optional<int> fixtures;
};

struct GridResult {
  int rowCount;  // across the room's width, at least 1
  int colCount;  // along the room's length, at least 1
};

// E in foot-candles with A in ft², or lux with m².
LumenResult lumenMethod(double e, double area, double cu, double llf, double lumensPerFixture);

// Columns follow the length and rows the width; the grid may hold more places than fixtures.
// A room whose proportions give no finite column count in range gets a 1 × 1 grid.
GridResult gridLayout(int n, double length, double width);

// A space type: recommended targets in foot-candles and in lux (separate values, not
// conversions of each other).
struct SpaceType {
  std::string_view name;
  double fc;
  double lux;
};

inline constexpr std::array<SpaceType, 10> kSpaceTypes{{
    {"Corridor", 10, 100},
    {"Residential room", 15, 150},
    {"Warehouse", 20, 200},
    {"Open office", 35, 400},
    {"Classroom", 40, 400},
    {"Retail floor", 50, 500},
    {"Workshop / assembly", 50, 500},
    {"Lab / detailed", 75, 750},
    {"Parking", 5, 50},
    {"Custom", 35, 400},
}};

// The page starts on "Open office".
inline constexpr int kDefaultSpaceType = 3;

}  // namespace korvane
