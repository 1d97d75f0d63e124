#pragma once

#include <gtest/gtest.h>

#include <QSize>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "app/router_config.h"
#include "state/sim_session.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/widget_testing.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/widgets/app_window.h"

namespace korvane::testing {

// A guest whose simulator session lives in a temporary folder; animations land at once.
template <typename Auth = FakeAuthService>
class GuestSessionTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    resetSimSessionForTests(dir.path());
    auth.givenGuest();
  }

  void TearDown() override {
    resetSimSessionForTests();
    WidgetTest::TearDown();
  }

  QTemporaryDir dir;
  Auth auth;
};

// The application's router with the tab frame in a window with overlays, for a guest who has
// finished onboarding; the overlays' and the router's timers run on fake time. The window takes
// `size` before it shows, or keeps its own when there is none.
template <typename Auth = FakeAuthService>
class GuestShellTest : public GuestSessionTest<Auth> {
 protected:
  explicit GuestShellTest(std::optional<QSize> size = std::nullopt) : size_(size) {}

  void SetUp() override {
    GuestSessionTest<Auth>::SetUp();
    if (this->HasFatalFailure()) return;
    prefs = runSync(AppPrefsNotifier::load(store));
    runSync(prefs->completeOnboarding(AccountState::guest));
    window.overlays()->setTimerSource(timers);
    router = buildRouter(*prefs, this->auth, {.timers = &timers});
    window.setPage(router->view());
    if (size_) window.resize(*size_);
    window.show();
  }

  void TearDown() override {
    router.reset();
    flushEvents();
    timers.runOut();  // the closed pages' detached steps end
    flushEvents();
    GuestSessionTest<Auth>::TearDown();
  }

  FakeKeyValueStore store;
  std::unique_ptr<AppPrefsNotifier> prefs;
  FakeTimerSource timers;
  AppWindow window;
  std::unique_ptr<Router> router;

 private:
  std::optional<QSize> size_;
};

}  // namespace korvane::testing
