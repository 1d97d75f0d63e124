/*
 * Tests the zoom control on a full simulator page, both as a display that follows the viewport and
 * as buttons that change it. The label is read straight after a change, with no event flush, so it
 * must update synchronously.
 */
#include "workspace/zoom_ctrl.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "canvas/viewport.h"
#include "workspace/simulator_page_fixture.h"

namespace korvane {
namespace {

using namespace korvane::testing;

class ZoomCtrlTest : public SimulatorPageTest {
 protected:
  void SetUp() override {
    SimulatorPageTest::SetUp();
    window->resize(1280, 720);
    open();
    nextFrame();
  }
  ViewportNotifier& viewport() { return page->state().viewport(); }
  QString pct() { return findByKey<QLabel>(page, "zoom_pct")->text(); }
};

TEST_F(ZoomCtrlTest, ThePercentageFollowsEveryChangeOfTheView) {
  EXPECT_EQ(pct(), "100%");
  // 1.234 shows 123% and 1.235 shows 124%, so the percentage is rounded, not cut off.
  for (const auto& [scale, text] : {std::pair{0.2, "20%"}, std::pair{1.234, "123%"},
                                    std::pair{1.235, "124%"}, std::pair{3.0, "300%"}}) {
    viewport().set({0, 0, scale});
    EXPECT_EQ(pct(), text);
  }
}

TEST_F(ZoomCtrlTest, TheButtonsZoomAboutTheCanvasCentreAndReset) {
  const Point centre = page->state().canvasCenter();
  ASSERT_GT(centre.x, 0);
  viewport().set({-30, 12, 1});
  // The world point under the centre is taken before zooming; it must map back to the same screen
  // position afterwards.
  const Point world = viewport().state().screenToWorld(centre);

  tap(findByKey(page, "btn_zoom_in"));
  EXPECT_NEAR(viewport().state().scale, 1.1, 1e-9);
  EXPECT_EQ(pct(), "110%");
  const Point after = viewport().state().worldToScreen(world);
  EXPECT_NEAR(after.x, centre.x, 1e-6);
  EXPECT_NEAR(after.y, centre.y, 1e-6);

  // Steps are added, not multiplied: 1.1 goes to 1.0 and then 0.9, whereas dividing by 1.1 twice
  // would give about 0.909.
  tap(findByKey(page, "btn_zoom_out"));
  tap(findByKey(page, "btn_zoom_out"));
  EXPECT_NEAR(viewport().state().scale, 0.9, 1e-9);

  tap(findByKey(page, "btn_zoom_reset"));
  EXPECT_EQ(viewport().state(), (ViewportState{0, 0, 1}));
  EXPECT_EQ(pct(), "100%");
}

}  // namespace
}  // namespace korvane
