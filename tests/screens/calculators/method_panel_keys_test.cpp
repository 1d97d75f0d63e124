// "Equations & Method" answers the keyboard on every calculator page that shows it: Tab reaches
// it after the fields, with the ring; Enter or Space open and close it; a tap opens it without
// the ring.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>

#include "calc_page_fixture.h"
#include "screens/calculators/widgets/method_panel.h"
#include "support/qt/fake_timer_source.h"
#include "support/ui/tab_walk.h"
#include "support/ui/window_sizes.h"
#include "ui/widgets/keyboard_tap.h"

namespace korvane {
namespace {

using testing::flushEvents;

class MethodPanelKeys : public testing::CalcPageTest<CalcScreen> {
 protected:
  void TearDown() override {
    timers.advance(1000);
    CalcPageTest::TearDown();
  }
  testing::FakeTimerSource timers;
};

TEST_F(MethodPanelKeys, TabReachesTheExpanderAndEnterOrSpaceOpenAndCloseIt) {
  for (const char* id : {"ohms_law", "voltage_drop", "pf_correction", "short_circuit"}) {
    for (const testing::WindowSize& at : testing::kCheckedWindowSizes) {
      SCOPED_TRACE(std::string(id) + " " + at.trace());
      open(id);
      window->setZoom(at.zoom);
      window->resize(at.window);
      flushEvents();
      auto* panel = page->findChild<MethodPanel*>();
      ASSERT_NE(panel, nullptr);
      QWidget* header = panel->header();

      page->setFocus(Qt::OtherFocusReason);
      bool reached = false;
      bool ring = false;
      testing::walkTabs(80, page, [&](std::size_t, QWidget* focus) {
        if (focus != header || reached) return;
        reached = true;
        ring = KeyboardTap::of(header) && KeyboardTap::of(header)->ringShown();
      });
      EXPECT_TRUE(reached) << "Tab reaches the expander";
      EXPECT_TRUE(ring);

      header->setFocus(Qt::TabFocusReason);
      testing::pressKey(Qt::Key_Return);
      flushEvents();
      EXPECT_TRUE(panel->open()) << "Enter opens it";
      testing::pressKey(Qt::Key_Space);
      flushEvents();
      EXPECT_FALSE(panel->open()) << "Space closes it";

      header->clearFocus();
      // The tap lands where the header shows, wherever the walk left the page scrolled.
      page->findChild<QScrollArea*>("calc_scroll")->ensureWidgetVisible(header);
      flushEvents();
      testing::tap(header);
      flushEvents();
      EXPECT_TRUE(panel->open());
      EXPECT_FALSE(header->hasFocus() && KeyboardTap::of(header)->ringShown())
          << "no ring after a tap";
    }
  }
}

}  // namespace
}  // namespace korvane
