// A calculator page that shows and is left alone settles: no more layout rounds, paints,
// animation frames or timers while nothing changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "screens/calculators/calc_registry.h"
#include "support/ui/idle_probe.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/widgets/app_window.h"

namespace korvane {

void PrintTo(const CalcMeta& meta, std::ostream* out) { *out << meta.id; }

namespace {

class CalcIdle : public testing::WidgetTest, public ::testing::WithParamInterface<CalcMeta> {};

TEST_P(CalcIdle, SettlesAndThenDoesNothing) {
  anim::setDurationFactor(1);  // real durations, on the fake driver's time
  testing::FakeAnimationDriver driver;
  AppWindow window;
  window.setPage(buildCalcScreen(GetParam().id).release());
  window.resize(1000, 760);
  window.show();
  QApplication::setActiveWindow(&window);
  driver.advanceBy(1000);  // whatever the page starts with has run its course

  testing::IdleProbe probe(&window);
  const int starts = driver.starts();
  driver.advanceBy(1000);
  EXPECT_EQ(probe.layoutRequests(), 0);
  EXPECT_EQ(probe.paints().size(), 0);
  EXPECT_EQ(driver.starts(), starts);
  EXPECT_FALSE(driver.isRunning());
  EXPECT_EQ(probe.activeTimers(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryPage, CalcIdle, ::testing::ValuesIn(kCalcRegistry),
                         [](const auto& info) { return std::string(info.param.id); });

}  // namespace
}  // namespace korvane
