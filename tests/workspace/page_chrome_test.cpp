/*
 * Drives the simulator page through its controller in a 1280 x 720 window and reads the outcome
 * from the page or from a grabbed image. One test moves the fixture's timers by hand to pin the
 * moment the save banner goes. The other walks one wired circuit through three states at two
 * zooms.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "state/sim_controller.h"
#include "ui/kit/ui_scale.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

class PageChromeTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    window->resize(1280, 720);
  }
  std::string wiredPair() {
    const std::string a = sim().placeComponent("pwr1ph", 40, 160);
    const std::string b = sim().placeComponent("bulb", 260, 40);
    WireData wire;
    wire.id = "w1";
    wire.from = {a, "L"};
    wire.to = {b, "L"};
    wire.color = "brown";
    sim().addWire(wire);
    return wire.id;
  }
};

TEST_F(PageChromeTest, TheBannerStaysTwentyTwoHundredAfterTheSecondOfTwoSaves) {
  open();
  nextFrame();
  sim().placeComponent("bulb", 40, 40);
  runSync(sim().saveProject("Circuit A"));
  ASSERT_NE(page->banner(), nullptr);
  EXPECT_EQ(page->banner()->text(), "Circuit A");
  // The second save must restart the countdown. At 2199 after it, 3199 after the first, the banner
  // is still up, and one more step takes it down. A countdown left from the first save would have
  // cleared it 1200 after the second.
  timers.advance(1000);
  runSync(sim().saveProject("Circuit A"));
  timers.advance(2199);
  flushEvents();
  ASSERT_NE(page->banner(), nullptr);
  timers.advance(1);
  flushEvents();
  EXPECT_EQ(page->banner(), nullptr);
}

// The chrome stopped, running and with a wire selected, at 100 % and 125 % interface zoom.
TEST_F(PageChromeTest, Screenshots) {
  for (const double zoom : {1.0, 1.25}) {
    UiScale::setFactor(window, zoom);
    open();
    nextFrame();
    const std::string wire = wiredPair();
    const QString suffix = QStringLiteral("_%1").arg(static_cast<int>(zoom * 100));
    EXPECT_FALSE(grabToPng(window, "page_chrome_stopped" + suffix).isEmpty());
    sim().run();
    flushEvents();
    EXPECT_FALSE(grabToPng(window, "page_chrome_running" + suffix).isEmpty());
    sim().stop();
    sim().selectWire(wire);
    flushEvents();
    EXPECT_FALSE(grabToPng(window, "page_chrome_wire_selected" + suffix).isEmpty());
    // Page, session and id counters are all reset, so the next zoom can build its pair and reuse
    // the wire id w1.
    closePage();
    resetSimSessionForTests();
    resetIdCountersForTest();
    activeStorageNotifier().setValue(store);
  }
}

}  // namespace
}  // namespace korvane
