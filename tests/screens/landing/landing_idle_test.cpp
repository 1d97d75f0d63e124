// The landing page at rest: the hero's pulse repaints only its own square over kept pictures of
// the logo and the glow, a frame for each step of its fade that shows past the logo, and once
// the hero cannot be seen nothing is painted or asked for.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "../screen_harness.h"
#include "screens/landing/home_screen.h"
#include "support/ui/idle_probe.h"
#include "ui/kit/animation.h"
#include "ui/widgets/animated_hero_icon.h"
#include "ui/widgets/hero_gradient_background.h"

namespace korvane {
namespace {

using testing::findAs;

class LandingIdle : public testing::ScreenHarness {
 protected:
  void open(QSize size) {
    anim::setDurationFactor(1);  // the pulse's real timing, on the fake timers' time
    start(
        "/", [this](Router& r) -> QWidget* { return new HomeScreen(r, *prefs, timers); },
        [](Router&) -> QWidget* { return new QWidget; }, size);
    live(500);
  }
  void live(int ms) {
    testing::IdleProbe probe(window.get());
    probe.liveFor(timers, ms);
  }
  AnimatedHeroIcon* icon() const { return findAs<AnimatedHeroIcon>(window.get(), "hero_icon"); }
  HeroGradientBackground* glow() const {
    return findAs<HeroGradientBackground>(window.get(), "hero_gradient_background");
  }
  QRect inWindow(QWidget* parent, QRect area) const {
    return QRect(parent->mapTo(window.get(), area.topLeft()), area.size());
  }

  testing::FakeAnimationDriver driver;
};

TEST_F(LandingIdle, ThePulseRepaintsOnlyItsSquareFromKeptPictures) {
  open({1100, 800});
  ASSERT_TRUE(icon()->pulsing());
  const int logos = icon()->logoRenders(), glows = glow()->glowRenders();
  const QRect square = inWindow(icon()->parentWidget(), icon()->pulseArea());
  testing::IdleProbe probe(window.get());
  // Two cycles from mid-cycle. The logo's disc hides the square's flash and its first 5 px of
  // widening: a frame for each later step of the fade, and one that clears the last.
  const int frames = probe.liveFor(timers, 2 * AnimatedHeroIcon::kPulseMs);
  EXPECT_GE(frames, 2 * (AnimatedHeroIcon::kFadeSteps / 2 - 2)) << "it pulses";
  EXPECT_LE(frames, 2 * (AnimatedHeroIcon::kFadeSteps / 2 + 3));
  for (const auto& paint : probe.paints()) {
    EXPECT_TRUE(square.contains(paint.area))
        << paint.widget->objectName().toStdString() << " painted beyond the pulse";
  }
  EXPECT_EQ(icon()->logoRenders(), logos);
  EXPECT_EQ(glow()->glowRenders(), glows);
}

TEST_F(LandingIdle, NothingHappensWhileTheHeroCannotBeSeen) {
  for (bool covered : {false, true}) {
    SCOPED_TRACE(covered ? "covered by another page" : "scrolled out of view");
    open({1100, 420});
    ASSERT_TRUE(icon()->pulsing());
    AnimatedHeroIcon* hero = icon();
    if (covered) {
      router->push("/contact");
    } else {
      auto* bar = findAs<QScrollArea>(window.get(), "home_scroll")->verticalScrollBar();
      bar->setValue(bar->maximum());
    }
    live(500);
    EXPECT_FALSE(hero->pulsing());

    testing::IdleProbe probe(window.get());
    const int starts = driver.starts();
    const int pending = timers.pendingCount();
    probe.liveFor(timers, 1000);
    EXPECT_EQ(timers.pendingCount(), pending);
    EXPECT_EQ(probe.paints().size(), 0);
    EXPECT_EQ(probe.layoutRequests(), 0);
    EXPECT_EQ(driver.starts(), starts);
    EXPECT_FALSE(driver.isRunning());
    EXPECT_EQ(probe.activeTimers(), 0);
  }
}

}  // namespace
}  // namespace korvane
