// The dashboard at rest: the pulsing dot repaints only its own few pixels, a frame for each step
// of its fade, and once it cannot be seen the page paints nothing and asks for no frame at all.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "dashboard_fixture.h"
#include "screens/dashboard/dashboard_widgets.h"
#include "support/ui/idle_probe.h"
#include "ui/kit/animation.h"

namespace korvane {
namespace {

using testing::findByKey;

class DashboardIdle : public testing::DashboardTest {
 protected:
  void SetUp() override {
    DashboardTest::SetUp();
    anim::setDurationFactor(1);  // the dot's real timing, on the fake timers' time
  }

  enum class Away { scrolledOut, coveredByAnotherPage, windowMinimised };

  PulsingDot* dot() const { return dynamic_cast<PulsingDot*>(findByKey(page, "pulsing_dot")); }
  QScrollBar* scrollBar() const {
    return findByKey<QScrollArea>(page, "main_scroll")->verticalScrollBar();
  }
  void putAway(Away away) {
    switch (away) {
      case Away::scrolledOut:
        scrollBar()->setValue(scrollBar()->maximum());
        break;
      case Away::coveredByAnotherPage:
        page->hide();  // as the router hides a page another covers
        break;
      case Away::windowMinimised:
        window->showMinimized();
        break;
    }
  }
  QRect dotArea() const { return QRect(dot()->mapTo(window.get(), QPoint(0, 0)), dot()->size()); }

  // What one second of the page's life paints and asks for; the frames shown.
  int liveOneSecond() {
    probe = std::make_unique<testing::IdleProbe>(window.get());
    starts = driver.starts();
    pending = timers.pendingCount();
    return probe->liveFor(timers, 1000);
  }
  void live(int ms) { testing::IdleProbe(window.get()).liveFor(timers, ms); }

  testing::FakeAnimationDriver driver;
  std::unique_ptr<testing::IdleProbe> probe;
  int starts = 0;
  int pending = 0;
};

TEST_F(DashboardIdle, ThePulsingDotRepaintsOnlyItsOwnRectangle) {
  openPage({900, 820});
  live(300);
  ASSERT_TRUE(dot()->pulsing());
  auto* card = dynamic_cast<FeaturedSimulatorCard*>(findByKey(page, "featured_simulator_card"));
  const int renders = card->backdropRenders();
  const double before = dot()->opacity();
  const int frames = liveOneSecond();
  // A frame for each step of the fade: both ways of a 1.5 s cycle make 16 steps.
  EXPECT_GE(frames, 2 * PulsingDot::kOpacitySteps * 2 / 3 - 1) << "it pulses";
  EXPECT_LE(frames, 30);
  EXPECT_EQ(card->backdropRenders(), renders) << "the card under the dot paints from its cache";
  for (const auto& paint : probe->paints()) {
    EXPECT_TRUE(dotArea().contains(paint.area))
        << paint.widget->objectName().toStdString() << " painted beyond the dot";
  }
  EXPECT_LT(dot()->opacity(), 1.0);
  // A second and a half is one whole cycle: back where it was.
  live(500);
  EXPECT_NEAR(dot()->opacity(), before, 0.1);
}

TEST_F(DashboardIdle, NothingHappensOnceTheDotCannotBeSeen) {
  for (Away away : {Away::scrolledOut, Away::coveredByAnotherPage, Away::windowMinimised}) {
    SCOPED_TRACE(int(away));
    openPage({900, 420});
    live(300);
    ASSERT_TRUE(dot()->pulsing());
    putAway(away);
    live(100);
    EXPECT_FALSE(dot()->pulsing());

    liveOneSecond();
    EXPECT_EQ(timers.pendingCount(), pending);
    EXPECT_EQ(probe->paints().size(), 0);
    EXPECT_EQ(probe->layoutRequests(), 0);
    EXPECT_EQ(driver.starts(), starts);
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(probe->activeTimers(), 0);
    probe.reset();
  }
}

TEST_F(DashboardIdle, TheDotPulsesOnWhenItComesBackIntoView) {
  openPage({900, 420});
  QScrollBar* bar = scrollBar();
  live(300);
  bar->setValue(bar->maximum());
  live(100);
  ASSERT_FALSE(dot()->pulsing());
  const double held = dot()->opacity();
  bar->setValue(0);
  live(200);
  EXPECT_TRUE(dot()->pulsing());
  EXPECT_NE(dot()->opacity(), held);
}

}  // namespace
}  // namespace korvane
