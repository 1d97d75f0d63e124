// The real shell in a real window on an X server: the router reaches the simulator page, which
// takes window-system input. Runs under Xvfb (CTest's app_xvfb_simulator_smoke); skipped on the
// offscreen platform.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "app/project_store_selection.h"
#include "app/shell_app.h"
#include "data/storage/local_save_storage.h"
#include "state/pending_placement.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_timer_source.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/app_lifecycle.h"
#include "ui/kit/ui_scale.h"
#include "ui/navigation/router.h"
#include "workspace/canvas_stack.h"
#include "workspace/simulator_canvas_body.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;

class SimulatorRouteXvfbTest : public testing::WidgetTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      GTEST_SKIP() << "needs an X server (CTest runs it under xvfb-run)";
    }
    WidgetTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    resetSimSessionForTests(dir.path());
    auth.givenGuest();
  }
  void TearDown() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    app.reset();
    flushEvents();
    resetSimSessionForTests();
    WidgetTest::TearDown();
  }

  QTemporaryDir dir;
  testing::FakeKeyValueStore store;
  testing::FakeAuthService auth;
  testing::FakeTimerSource timers;
  AppLifecycle lifecycle;
  StoreHolder holder;
  DeviceProjectStores stores{{.local = LocalStoreOptions{.root = dir.path()}}};
  std::unique_ptr<ShellApp> app;
};

TEST_F(SimulatorRouteXvfbTest, TheShellOpensTheSimulatorPageThatPlacesWithARealTap) {
  app = std::make_unique<ShellApp>(ShellAppOptions{.prefsStore = &store,
                                                   .stores = &stores,
                                                   .auth = &auth,
                                                   .lifecycle = &lifecycle,
                                                   .storeHolder = &holder,
                                                   .timers = &timers});
  app->resize(1280, 720);
  app->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
  flushEvents();
  // The page is built a frame after the window's blank frame (at the latest 250 ms after).
  for (int frame = 0; frame < 20 && !app->isLoaded(); ++frame) {
    timers.advance(TimerSource::kFrameIntervalMs);
    flushEvents();
  }
  ASSERT_TRUE(app->isLoaded());
  timers.advance(0);

  app->router()->go("/simulator");
  flushEvents();
  EXPECT_EQ(app->router()->location(), "/simulator");
  auto* page =
      dynamic_cast<SimulatorCanvasBody*>(findByKey(app->router()->currentPage(), "simulator_body"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->isVisible());
  EXPECT_EQ(page->projectName(), std::nullopt);
  CanvasStack* area = page->canvasStack();
  ASSERT_GT(area->width(), 200);
  ASSERT_GT(area->height(), 200);

  // A bulb armed and placed by a click that goes through the window system.
  page->state().pendingPlacement().setValue("bulb");
  flushEvents();
  const QPoint at = area->mapTo(app.get(), area->rect().center());
  QTest::mouseClick(app->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  flushEvents();
  ASSERT_EQ(page->state().controller().circuit().components().size(), 1u);
  EXPECT_EQ(page->state().pendingPlacement().value(), std::nullopt);

  // What the X server shows of the window, for a person to look at.
  const QPixmap shown = app->screen()->grabWindow(app->winId());
  ASSERT_FALSE(shown.isNull());
  shown.save(QDir(testing::screenshotDir()).filePath("simulator_xvfb_route.png"));
}

}  // namespace
}  // namespace korvane
