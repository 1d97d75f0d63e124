/*
 * Checks the bezier solver against reference points and Qt's easing curve, then the animation
 * helper under several duration factors. The helper's tests change a shared factor, so they use
 * the widget fixture, which starts them at 0 and puts 1 back.
 */
#include "ui/kit/animation.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QVariantAnimation>

#include "support/ui/widget_testing.h"

namespace korvane {
namespace {

TEST(CubicBezier, NamedCurvesMeetTheirKnownValues) {
  struct Case {
    anim::CubicBezier curve;
    double x, y;
  };
  // Reference values from an independent bisection of the same curves.
  const Case cases[] = {
      {anim::kEaseInOut, 0.5, 0.5},
      {anim::kEaseInOut, 0.0, 0.0},
      {anim::kEaseInOut, 1.0, 1.0},
      {anim::kEaseOut, 0.5, 0.68464},
      {anim::kEaseIn, 0.5, 0.31536},
      {anim::kEaseInOut, 0.25, 0.12916},
      {anim::CubicBezier(0, 0, 1, 1), 0.3, 0.3},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve.valueAt(c.x), c.y, 1e-5) << c.x;
  // Progress outside 0 to 1 is clamped to the exact end values.
  EXPECT_EQ(anim::kEaseOut.valueAt(-1), 0.0);
  EXPECT_EQ(anim::kEaseOut.valueAt(2), 1.0);
}

TEST(CubicBezier, OvershootingCurveRisesAboveOneAndSettles) {
  const anim::CubicBezier spring(0.34, 1.56, 0.64, 1.0);
  double peak = 0;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, spring.valueAt(i / 100.0));
  EXPECT_GT(peak, 1.05);
  EXPECT_LT(peak, 1.15);
  EXPECT_EQ(spring.valueAt(1), 1.0);
}

TEST(CubicBezier, EasingCurveAgreesWithTheSolver) {
  for (const auto& curve : {anim::kEaseOut, anim::kEaseIn, anim::kEaseInOut,
                            anim::CubicBezier(0.34, 1.56, 0.64, 1.0)}) {
    const QEasingCurve easing = curve.toEasingCurve();
    for (int i = 0; i <= 20; ++i) {
      const double x = i / 20.0;
      // The tolerance is 200 times wider than the 1e-5 used for the reference values, since two
      // separate solvers are compared here.
      EXPECT_NEAR(easing.valueForProgress(x), curve.valueAt(x), 2e-3) << x;
    }
  }
}

class AnimateTest : public testing::WidgetTest {};

TEST_F(AnimateTest, FactorZeroLandsAtOnceAndRunsTheEndCallback) {
  QObject owner;
  double value = -1;
  int ends = 0;
  auto* a = anim::animate(
      &owner, 0, 10, 300, QEasingCurve(), [&](double v) { value = v; }, [&] { ++ends; });
  // Null means that no animation object is left to hold; the end value and the end callback have
  // already been delivered.
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(ends, 1);
}

TEST_F(AnimateTest, DurationsFollowTheFactor) {
  anim::setDurationFactor(0.5);
  EXPECT_EQ(anim::scaledDuration(180), 90);
  QObject owner;
  double value = -1;
  auto* a = anim::animate(&owner, 0, 1, 200, QEasingCurve(QEasingCurve::Linear),
                          [&](double v) { value = v; });
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->duration(), 100);
  // Paused, so that no timer tick moves it before the check. The 200 ms scaled by 0.5 are 100, and
  // 25 of 100 on a linear curve from 0 to 1 gives 0.25.
  a->pause();
  a->setCurrentTime(25);
  EXPECT_NEAR(value, 0.25, 1e-9);
  anim::setDurationFactor(-3);  // clamped
  EXPECT_EQ(anim::durationFactor(), 0);
}

}  // namespace
}  // namespace korvane
