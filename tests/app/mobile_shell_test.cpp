// The tab frame's phone layout, forced on for this desktop build: header, bottom bar and ad slot
// off the simulator page, tab switching from the bar, and back that pops or goes home.
#include "app/mobile_shell.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QPointer>
#include <QTemporaryDir>

#include "app/app_shell.h"
#include "app/mobile_nav_bar.h"
#include "app/router_config.h"
#include "guest_shell_fixture.h"
#include "state/sim_session.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/shell_utils.h"
#include "ui/navigation/router.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/widgets/app_window.h"
#include "workspace/phone/mobile_bottom_chrome.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;
using testing::runSync;

// Runs the guest shell in a portrait window of 390 by 844. Whether the phone layout is forced on
// comes from phone(), which a derived fixture can override.
class MobileShellTest : public testing::GuestShellTest<> {
 protected:
  MobileShellTest() : GuestShellTest(QSize(390, 844)) {}

  // The switch has to be set before the base class builds the router and shows the window, or the
  // frame would be built without it. The virtual call reaches a derived fixture's answer because
  // SetUp runs after construction.
  void SetUp() override {
    setForcePhoneLayoutForTesting(phone());
    GuestShellTest::SetUp();
  }
  // The router is taken down first, while the layout it was built for is still forced. Both
  // overrides live outside the fixture, so they are put back here or the next test would inherit
  // them.
  void TearDown() override {
    GuestShellTest::TearDown();
    setForcePhoneLayoutForTesting(false);
    setBottomSystemInsetForTesting(0);
  }
  virtual bool phone() const { return true; }

  // Looked up afresh at each call, so a test holds no stale pointer after a navigation; null when
  // no phone frame is there.
  MobileShell* mobile() { return findByKey<MobileShell>(&window, "mobile_shell"); }
  QWidget* key(const char* name) { return findByKey(&window, name); }
  void go(const char* location) {
    router->go(location);
    flushEvents();
  }
};

TEST_F(MobileShellTest, HeaderBarAndAdSlotOffTheSimulatorNoneOnIt) {
  go("/projects");
  ASSERT_NE(mobile(), nullptr);
  EXPECT_EQ(key("desktop_shell"), nullptr);
  EXPECT_EQ(mobile()->palette().color(QPalette::Window), QColor(0xF4F7FA));
  EXPECT_TRUE(mobile()->header()->isVisible());
  EXPECT_TRUE(mobile()->bottomNav()->isVisible());
  // isVisibleTo asks only whether something between the banner and the frame hides it, not whether
  // it is really on screen.
  EXPECT_TRUE(mobile()->banner()->isVisibleTo(mobile()));
  EXPECT_EQ(mobile()->header()->height(), 36);  // portrait
  EXPECT_EQ(findByKey(mobile()->bottomNav(), "mobile_bottom_nav_card")->height(), 68);
  // The bottom inset is 0 (under 30) and no banner serves: the 8-pixel gap shows.
  EXPECT_TRUE(key("mobile_shell_gap")->isVisible());
  EXPECT_EQ(key("mobile_shell_gap")->height(), 8);
  // Here the frame itself answers back; on the simulator and on a calculator page, below, it
  // stands aside.
  EXPECT_TRUE(mobile()->branchBack().enabled());

  router->push("/simulator");
  flushEvents();
  EXPECT_FALSE(mobile()->header()->isVisible());
  EXPECT_FALSE(mobile()->bottomNav()->isVisible());
  EXPECT_FALSE(key("mobile_shell_gap")->isVisible());
  EXPECT_FALSE(mobile()->banner()->isVisible());
  EXPECT_FALSE(mobile()->branchBack().enabled());

  // A calculator page keeps its own back.
  go("/calculators");
  EXPECT_TRUE(mobile()->branchBack().enabled());
  router->push("/calculators/power");
  flushEvents();
  EXPECT_FALSE(mobile()->branchBack().enabled());
}

TEST_F(MobileShellTest, LandscapeHeaderIsFortyHigh) {
  // Wider than high (844 by 390) counts as landscape.
  window.resize(844, 390);
  go("/projects");
  EXPECT_EQ(mobile()->header()->height(), 40);
  // There is no navigation after this resize: the header has to follow the window's shape by
  // itself.
  window.resize(390, 844);
  flushEvents();
  EXPECT_EQ(mobile()->header()->height(), 36);
}

TEST_F(MobileShellTest, ABottomBarTapSwitchesTabsAndSelectsTheEntry) {
  go("/projects");
  auto* calculators = findByKey<MobileNavItem>(&window, "mobile_nav_calculators");
  auto* simulator = findByKey<MobileNavItem>(&window, "mobile_nav_simulator");
  ASSERT_NE(calculators, nullptr);
  // The projects page belongs to the simulator's entry in the bar.
  EXPECT_TRUE(simulator->selected());
  // The selected entry is drawn at 1.12 and the others at 1.0. The exact value can be checked
  // right after the events are flushed because animations land at once in these tests.
  EXPECT_DOUBLE_EQ(simulator->drawnScale(), 1.12);
  // Four entries share the card's width evenly.
  EXPECT_NEAR(simulator->width(), calculators->width(), 1);

  testing::tap(calculators);
  flushEvents();
  EXPECT_EQ(locationPath(router->location()), "/calculators");
  EXPECT_TRUE(calculators->selected());
  EXPECT_FALSE(simulator->selected());
  EXPECT_DOUBLE_EQ(simulator->drawnScale(), 1.0);

  testing::tap(findByKey(&window, "mobile_nav_home"));
  flushEvents();
  EXPECT_EQ(locationPath(router->location()), "/main");
}

TEST_F(MobileShellTest, BackPopsWhenTheRouterCanElseGoesHome) {
  go("/main");
  // A QPointer turns null when its page is deleted, so the comparison below cannot pass by chance
  // with a rebuilt page at the same address.
  QPointer<QWidget> home = router->currentPage();
  router->push("/settings");
  flushEvents();
  ASSERT_TRUE(router->canPop());
  EXPECT_FALSE(router->maybePop());  // the frame's guard went back itself
  flushEvents();
  EXPECT_EQ(locationPath(router->location()), "/main");
  EXPECT_EQ(router->currentPage(), home.data());  // popped, not rebuilt

  // Unlike push, go leaves nothing underneath to return to, so the same back call now has to take
  // the way home.
  go("/settings");
  ASSERT_FALSE(router->canPop());
  router->maybePop();
  flushEvents();
  EXPECT_EQ(locationPath(router->location()), "/main");
}

TEST_F(MobileShellTest, AServedBannerTakesTheInsetFromTheBar) {
  setBottomSystemInsetForTesting(34);
  go("/projects");
  go("/settings");  // the frame follows the inset on its next navigation
  auto* nav = mobile()->bottomNav();
  // The bar takes the whole inset as its bottom margin.
  EXPECT_EQ(nav->layout()->contentsMargins().bottom(), 34);
  EXPECT_FALSE(key("mobile_shell_gap")->isVisible());  // 34 is not under 30
}

// Setting the size again after the zoom gives both pictures the same window of 390 by 844. The
// check asks only that a picture came out; it is not compared with a stored one.
TEST_F(MobileShellTest, PicturesOfTheFrameOnProjectsAt100And125Percent) {
  for (double zoom : {1.0, 1.25}) {
    window.setZoom(zoom);
    window.resize(390, 844);
    go("/projects");
    EXPECT_FALSE(testing::grabToPng(&window, zoom == 1.0 ? "mobile_shell_projects_100"
                                                         : "mobile_shell_projects_125")
                     .isEmpty());
  }
}

// Changes nothing but the switch. The window keeps its phone size, so the test shows that a narrow
// window alone does not bring up the phone frame.
class DesktopSwitchOffTest : public MobileShellTest {
 protected:
  bool phone() const override { return false; }
};

TEST_F(DesktopSwitchOffTest, NoPhoneFrameIsBuilt) {
  go("/projects");
  EXPECT_NE(key("desktop_shell"), nullptr);
  for (const char* name : {"mobile_shell", "mobile_top_header", "mobile_bottom_nav",
                           "mobile_nav_home", "mobile_topbar", "fab_bar", "lib_sheet_cats"}) {
    EXPECT_EQ(key(name), nullptr) << name;
  }
  // The loop above looked while the projects page was open; the simulator's own phone bars could
  // only show up once its page is there.
  router->push("/simulator");
  flushEvents();
  EXPECT_EQ(key("mobile_topbar"), nullptr);
  EXPECT_EQ(key("fab_bar"), nullptr);
}

}  // namespace
}  // namespace korvane
