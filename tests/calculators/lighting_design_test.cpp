/*
 * Checks the lumen method, which turns an illuminance and an area into a whole number of fixtures,
 * and the layout that spreads such a number over rows and columns. Odd inputs are covered on both
 * sides: the count is left empty, while the grid falls back to one by one.
 */
#include "calculators/calculations/lighting_design.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvane {
namespace {

TEST(LightingDesign, LumenMethodCountsWholeFixtures) {
  const LumenResult office = lumenMethod(35, 2400, 0.78, 0.80, 4000);
  // 35 × 2400 / (0.78 × 0.80) = 134615.38, and dividing by 4000 per fixture gives 33.65, rounded
  // up to 34.
  EXPECT_NEAR(office.requiredLm, 134615.38, 1e-2);
  EXPECT_EQ(office.fixtures, 34);

  // An exact quotient needs no extra fixture; anything above it does.
  EXPECT_EQ(lumenMethod(10, 800, 1, 1, 4000).fixtures, 2);
  EXPECT_EQ(lumenMethod(10, 800.0001, 1, 1, 4000).fixtures, 3);
}

TEST(LightingDesign, NoFixtureCountWithoutAFiniteQuotient) {
  EXPECT_FALSE(lumenMethod(35, 2400, 0.78, 0.80, 0).fixtures);
  EXPECT_FALSE(lumenMethod(35, 2400, 0.78, 0.80, -1).fixtures);
  // A CU of 0 makes the required flux infinite; a huge one overflows any count.
  const LumenResult noCu = lumenMethod(35, 2400, 0, 0.80, 4000);
  EXPECT_EQ(noCu.requiredLm, std::numeric_limits<double>::infinity());
  EXPECT_FALSE(noCu.fixtures);
  // The quotient is finite here but far beyond what an integer count can hold.
  EXPECT_FALSE(lumenMethod(1e300, 1, 1, 1, 1).fixtures);
  EXPECT_FALSE(lumenMethod(0, 2400, 0, 0.8, 4000).fixtures);  // 0 / 0
}

// The columns are sqrt(n × length / width) rounded to the nearest, the rows n / columns rounded
// up. For 34 in 60 × 40 that is sqrt(51) = 7.14, so 7 columns, and 34 / 7 = 4.86, so 5 rows. The
// grid may hold more places than fixtures, here 35.
TEST(LightingDesign, GridFollowsTheRoomProportions) {
  struct Case {
    int n;
    double length, width;
    int rows, cols;
  };
  const Case cases[] = {
      {34, 60, 40, 5, 7}, {34, 40, 60, 7, 5}, {34, 10, 10, 6, 6}, {0, 10, 10, 1, 1},
      {1, 10, 10, 1, 1},  {2, 10, 10, 2, 1},  {3, 10, 10, 2, 2},  {5, 1000, 1, 1, 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " in " + std::to_string(c.length) + " x " +
                 std::to_string(c.width));
    const GridResult g = gridLayout(c.n, c.length, c.width);
    EXPECT_EQ(g.rowCount, c.rows);
    EXPECT_EQ(g.colCount, c.cols);
  }
}

// In turn: a division by zero, 0 / 0, an overflow to infinity and the root of a negative number.
TEST(LightingDesign, GridWithoutAFiniteColumnCountIsOneByOne) {
  for (const GridResult& g : {gridLayout(34, 60, 0), gridLayout(0, 60, 0),
                              gridLayout(34, 1e300, 1e-300), gridLayout(-4, 10, 10)}) {
    EXPECT_EQ(g.rowCount, 1);
    EXPECT_EQ(g.colCount, 1);
  }
}

TEST(LightingDesign, SpaceTypesStartOnOpenOffice) {
  ASSERT_EQ(kSpaceTypes.size(), 10u);
  const SpaceType& start = kSpaceTypes[kDefaultSpaceType];
  EXPECT_EQ(start.name, "Open office");
  EXPECT_EQ(start.fc, 35);
  EXPECT_EQ(start.lux, 400);
  EXPECT_EQ(kSpaceTypes[8].name, "Parking");
  EXPECT_EQ(kSpaceTypes[8].lux, 50);
}

}  // namespace
}  // namespace korvane
