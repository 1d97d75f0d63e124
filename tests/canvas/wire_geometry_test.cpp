/*
 * Checks that wireControlPoints bends a wire along its longer direction and that wireCurvePoint,
 * fed those points, starts and ends at the wire's ends.
 */
#include "canvas/wire_geometry.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(WireGeometry, AWireLeavesAlongItsLongerDirectionAndHorizontallyOnATie) {
  // From (10, 20) to (-30, -200) the height wins, 220 to 40, so both control points take the
  // middle y of -90.
  const struct {
    Point a, b;
    WireControlPoints expected;
  } cases[] = {
      {{0, 0}, {100, 40}, {{50, 0}, {50, 40}}}, {{0, 0}, {40, 100}, {{0, 50}, {40, 50}}},
      {{0, 0}, {50, 50}, {{25, 0}, {25, 50}}},  {{10, 20}, {-30, -200}, {{10, -90}, {-30, -90}}},
      {{5, 5}, {5, 5}, {{5, 5}, {5, 5}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wireControlPoints(c.a, c.b), c.expected) << c.b.x << ", " << c.b.y;
  }
}

TEST(WireGeometry, TheCurveRunsFromEndToEndThroughItsMiddle) {
  const Point a{0, 0};
  const Point b{100, 40};
  const WireControlPoints c = wireControlPoints(a, b);
  EXPECT_EQ(wireCurvePoint(a, c, b, 0), a);
  EXPECT_EQ(wireCurvePoint(a, c, b, 1), b);
  EXPECT_EQ(wireCurvePoint(a, c, b, 0.5), (Point{50, 20}));
}

}  // namespace
}  // namespace korvane
