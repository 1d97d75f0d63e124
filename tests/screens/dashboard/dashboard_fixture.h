// A dashboard under test: prefs over a fake store, the real announcements service after a reset,
// a fake clock and timers, resumes fired by hand and the refresh calls recorded.
#pragma once

#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "screens/dashboard/announcements_bell.h"
#include "screens/dashboard/main_screen.h"
#include "services/announcements.h"
#include "support/fake_clock.h"
#include "support/qt/fake_app_version_reader.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/app_lifecycle.h"
#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/theme/fonts.h"

namespace korvane::testing {

// 2026-03-10T12:00:00Z.
inline constexpr std::int64_t kNowMs = 1'773'144'000'000;

// Counts back from kNowMs itself, not from the fake clock, so moving the clock does not shift it.
// The LL suffix makes the product 64-bit: minutesAgo(90) is 5'400'000 ms before noon.
inline UtcTime minutesAgo(int minutes) { return UtcTime::fromMillis(kNowMs - minutes * 60'000LL); }

inline Announcement announcement(const QString& id, UtcTime at, bool welcome = false,
                                 std::optional<QString> minVersion = std::nullopt) {
  return {.id = id,
          .title = "Title " + id,
          .body = "Body of " + id,
          .publishedAt = at,
          .minAppVersion = std::move(minVersion),
          .maxAppVersion = std::nullopt,
          .isWelcome = welcome};
}

class DashboardTest : public WidgetTest {
 protected:
  // One call of the page's refresh hook, kept as it came so a test can look at the force flag
  // afterwards.
  struct RefreshCall {
    AnnouncementsService::Transform transform;
    bool force;
  };

  void SetUp() override {
    WidgetTest::SetUp();
    fonts::loadBundledFonts();
    // The service is a single instance for the whole process, so what an earlier test put in it
    // has to go before this page reads it.
    AnnouncementsService::instance().resetForTests();
    clock.setNowMs(kNowMs);
    prefs = runSync(AppPrefsNotifier::load(store));
  }

  // The window goes first because its page holds plain pointers to the timers, clock, lifecycle
  // and preferences of this fixture.
  void TearDown() override {
    window.reset();
    flushEvents();
    timers.runOut();  // the closed page's detached steps end
    AnnouncementsService::instance().resetForTests();
    WidgetTest::TearDown();
  }

  // Replaces the whole list in the shared service, with no fetch involved.
  void hold(AnnouncementList list) {
    AnnouncementsService::instance().announcements().setValue(std::move(list));
  }

  // A window with an overlay host, `content` filling it.
  QWidget* showInWindow(QWidget* content, QSize size = {900, 820}, double scale = 1.0) {
    // Assigning here destroys the window of an earlier call and the page in it, so a test can open
    // pages in a loop.
    window = std::make_unique<QWidget>();
    new OverlayHost(window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(window.get());
    layout->addWidget(content);
    // Set before the resize and show, so the first layout already uses the zoom.
    if (scale != 1.0) UiScale::setFactor(window.get(), scale);
    window->resize(size);
    window->show();
    flushEvents();
    return window.get();
  }

  // The window owns the page; `page` only points to it and dangles once the window is replaced.
  // Preferences and `accountServer` must be set before the call to shape the new page.
  MainScreen* openPage(QSize size = {900, 820}, double scale = 1.0) {
    page = new MainScreen(*prefs, {.push = [this](const QString& to) { pushed.push_back(to); },
                                   .replace = [this](const QString& to) { replaced.push_back(to); },
                                   .refresh =
                                       [this](AnnouncementsService::Transform t, bool force) {
                                         refreshes.push_back({std::move(t), force});
                                       },
                                   .versionReader = &versionReader,
                                   .lifecycle = &lifecycle,
                                   .timers = &timers,
                                   .clock = &clock,
                                   .accountServer = accountServer});
    showInWindow(page, size, scale);
    return page;
  }

  FakeKeyValueStore store;
  std::unique_ptr<AppPrefsNotifier> prefs;
  FakeClock clock;
  FakeTimerSource timers{&clock};
  FakeAppVersionReader versionReader;
  AppLifecycle lifecycle;
  // Declared after the objects the page points to, so it is destroyed before them.
  std::unique_ptr<QWidget> window;
  MainScreen* page = nullptr;
  bool accountServer = true;  // false: a copy without an account server
  // These records gather over all pages a test opens; openPage does not empty them.
  std::vector<QString> pushed;
  std::vector<QString> replaced;
  std::vector<RefreshCall> refreshes;
};

}  // namespace korvane::testing
