/*
 * Drives the guest's desktop frame as a user would, by taps, keys and hovering, and checks where
 * the router, the sidebar, the focus and the open circuit end up. A test first brings the router
 * to a page with `go` and `push`, runs the pending events, acts on a control found by its key, and
 * then reads the location or the widgets. The fixture's window, router, fake timers, account
 * service and preferences are shared by the steps of a test, and time passes for the sidebar's
 * delay only when the test advances the timers. The unsaved-changes flag and the save hook are
 * reached through free functions, so the tests set them directly to choose whether leaving the
 * simulator asks and how a save ends. Helpers look widgets up again on each call, because leaving
 * the tabs destroys the frame.
 */
#include "app/app_shell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <stdexcept>

#include "app/router_config.h"
#include "app/shell_navigation.h"
#include "data/project_serializer.h"
#include "data/storage/local_save_storage.h"
#include "guest_shell_fixture.h"
#include "state/project_to_load.h"
#include "state/sim_controller.h"
#include "state/sim_session.h"
#include "support/qt/fake_key_value_store.h"
#include "support/qt/fake_timer_source.h"
#include "support/qt/run_sync.h"
#include "support/save_text.h"
#include "support/ui/fake_auth_service.h"
#include "support/ui/tab_walk.h"
#include "support/ui/widget_testing.h"
#include "ui/kit/animation.h"
#include "ui/overlay/overlay_host.h"
#include "ui/prefs/prefs.h"
#include "ui/widgets/app_window.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/shell_logo.h"
#include "workspace/dialogs/unsaved_changes.h"
#include "workspace/dialogs/unsaved_changes_dialog.h"
#include "workspace/simulator_canvas_body.h"
#include "workspace/simulator_screen.h"

namespace korvane {
namespace {

using testing::findByKey;
using testing::flushEvents;
using testing::runSync;

// The account service of the other tests, whose sign-out can be made to fail.
class SignOutAuth final : public testing::FakeAuthService {
 public:
  bool failSignOut = false;
  // The failing branch notes the call itself, since it throws before the base service runs. On the
  // normal path nothing is added here and the base does the recording, so a second `calls <<`
  // there would break the test that expects exactly one entry.
  QCoro::Task<void> signOutToGuest() override {
    if (failSignOut) {
      calls << "signOutToGuest";
      throw std::runtime_error("network unreachable");
    }
    auto signingOut = FakeAuthService::signOutToGuest();
    co_await std::move(signingOut);
  }
};

// The guest's shell at a desktop size, whose sidebar's delay runs on the fake timers and whose
// sign-out can be made to fail.
class AppShellTest : public testing::GuestShellTest<SignOutAuth> {
 protected:
  AppShellTest() : GuestShellTest(QSize(1200, 800)) {}

  // The presenter is state outside the fixture, so it is set again once the base has torn the
  // window down. The next test then gets the real dialog, which is the one `question()` looks for.
  void TearDown() override {
    GuestShellTest::TearDown();
    unsavedChangesPresenter() = showUnsavedChangesDialog;
  }

  // These search the window anew each time. A pointer taken from them must not be kept over a `go`
  // to a page without the frame, such as "/main", which destroys the sidebar; use a QPointer to
  // watch for that.
  DesktopShell* desktop() { return findByKey<DesktopShell>(&window, "desktop_shell"); }
  DesktopSidebar* sidebar() { return findByKey<DesktopSidebar>(&window, "desktop_sidebar"); }
  SidebarNavItem* item(const char* key) { return findByKey<SidebarNavItem>(sidebar(), key); }
  // Runs the events after the tap, so what the tap set off has had its turn when this returns. A
  // check on the state right after the tap, before events run, has to call `testing::tap` itself,
  // as the tab-switch test does.
  void tapEntry(const char* key) {
    testing::tap(findByKey(sidebar(), key));
    flushEvents();
  }
  UnsavedChangesDialog* question() {
    return findByKey<UnsavedChangesDialog>(&window, "unsaved_changes_dialog");
  }
  // The ASSERT leaves only this helper when no question is showing: the failure is recorded, but
  // the calling test goes on with its next line.
  void answer(const char* buttonKey) {
    ASSERT_TRUE(question());
    testing::tap(findByKey(question(), buttonKey));
    flushEvents();
  }
  // An empty string stands for no toast at all, so `toast().isEmpty()` is how a test says that
  // nothing was reported.
  QString toast() const {
    QWidget* shown = window.overlays()->toast();
    auto* label = shown ? findByKey<QLabel>(shown, "k_toast_message") : nullptr;
    return label ? label->text() : QString();
  }
  // The event goes straight to `w` and no real pointer moves. A parent hears nothing of it, so a
  // test that wants both the sidebar and one of its entries hovered has to call this for both.
  void hover(QWidget* w) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &enter);
  }
  void unhover(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
  }
  // The simulator page over the projects list, with unsaved changes.
  QPointer<QWidget> openDirtySimulator() {
    // `go` and then `push` leaves the projects list under the simulator, which is where going back
    // must end. The flag is raised without any edit of a circuit. The returned QPointer turns null
    // when the page is destroyed, which lets a test tell a page that stayed from one that went.
    router->go("/projects");
    router->push("/simulator");
    simIsDirty().setValue(true);
    flushEvents();
    return router->currentPage();
  }
};

TEST_F(AppShellTest, EntriesHaveTheirGlyphsAndPathsAndTheTabsEntryIsSelected) {
  struct Expected {
    const char* key;
    const char* label;
    char32_t icon;
    const char* path;
    std::optional<int> tab;
  };
  // Home has no tab because "/main" lies outside the frame; the other three carry their tab's
  // index. The order matters too, as the entries are compared by position.
  const std::vector<Expected> expected = {
      {"sidebar_nav_home", "Home", 0xF35E, "/main", std::nullopt},
      {"sidebar_nav_simulator", "Simulator", 0xF262, "/projects", 0},
      {"sidebar_nav_calculators", "Calculators", 0xF1D1, "/calculators", 1},
      {"sidebar_nav_settings", "Settings", 0xF4B9, "/settings", 2},
  };
  // Has to stop the test on a mismatch, as the loop below indexes `navEntries()` up to the
  // expected size.
  ASSERT_EQ(navEntries().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const NavDef& e = navEntries()[i];
    EXPECT_STREQ(e.key, expected[i].key);
    EXPECT_STREQ(e.label, expected[i].label);
    EXPECT_EQ(e.icon, expected[i].icon);
    EXPECT_STREQ(e.path, expected[i].path);
    EXPECT_EQ(e.tab, expected[i].tab);
  }

  // Each tab entry, tapped, shows its tab and alone is drawn selected; Home never is.
  for (const char* key :
       {"sidebar_nav_calculators", "sidebar_nav_settings", "sidebar_nav_simulator"}) {
    SCOPED_TRACE(key);
    // Puts the same start under all three rounds, with Calculators showing. The first round
    // therefore taps the entry that is already selected, and the other two switch tabs.
    router->go("/main");
    router->push("/calculators");  // the frame over the dashboard
    tapEntry(key);
    EXPECT_EQ(router->location(), QString(item(key)->entry().path));
    for (auto* each : sidebar()->items()) {
      const bool selected = each == item(key);
      EXPECT_EQ(each->selected(), selected) << each->objectName().toStdString();
      EXPECT_EQ(each->background(), selected ? QColor(0xE8EFFF) : QColor(Qt::transparent));
      EXPECT_EQ(each->foreground(), selected ? QColor(0x072869) : QColor(0x596475));
    }
  }
  hover(item("sidebar_nav_home"));
  EXPECT_EQ(item("sidebar_nav_home")->background(), QColor(0xF3F6FF));
  EXPECT_EQ(sidebar()->signOutEntry()->foreground(), QColor(0xEA2126));
  EXPECT_EQ(item("sidebar_nav_home")->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(AppShellTest, TabReachesTheSidebarsEntriesWithARingAndEnterOrSpaceFollowsThem) {
  router->go("/main");
  router->push("/calculators");
  flushEvents();
  // Qt reports a focus widget only within the active window, so without this the `hasFocus` checks
  // below could not hold.
  QApplication::setActiveWindow(&window);
  const std::vector<QWidget*> entries{
      sidebar()->header(),           item("sidebar_nav_home"),
      item("sidebar_nav_simulator"), item("sidebar_nav_calculators"),
      item("sidebar_nav_settings"),  sidebar()->signOutEntry()};
  // A click takes no focus: the pointer keeps its looks.
  testing::tap(item("sidebar_nav_settings"));
  flushEvents();
  EXPECT_FALSE(item("sidebar_nav_settings")->hasFocus());
  // The window hands its first control the focus when it comes up; no key brought it, so the
  // control gives it back and the first Tab lands there, with the ring.
  EXPECT_FALSE(sidebar()->header()->hasFocus());
  // Nothing has the focus yet, so the key is sent to the window by name. The later presses can
  // leave the target out.
  testing::pressKey(Qt::Key_Tab, Qt::NoModifier, &window);
  ASSERT_TRUE(sidebar()->header()->hasFocus());
  EXPECT_TRUE(KeyboardTap::of(sidebar()->header())->ringShown());
  for (QWidget* entry : entries) {
    SCOPED_TRACE(entry->objectName().toStdString());
    // Qt does nothing when `setFocus` is called on the widget that already has the focus. The
    // header has it from the Tab above, so it is cleared first to make the focus arrive again with
    // the Tab reason.
    entry->clearFocus();
    entry->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(KeyboardTap::of(entry)->ringShown());
  }
  // In order by Tab from the header, and each reached entry's ring is painted.
  entries[0]->setFocus(Qt::TabFocusReason);
  // Starts at 1 because the header was given the focus just before: five presses go through the
  // other five entries and end on the sign-out entry, whose picture is taken next.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    testing::pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), entries[i]) << i;
  }
  // Samples one pixel in from the left edge at half height, where the ring's side runs and no icon
  // or text gets in the way of the exact colour.
  const QImage shot = entries.back()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(1, shot.height() / 2).rgb(), QColor(0x0F92F7).rgb());

  // The click at the start left the location at "/settings", so Enter on Calculators and then
  // Space on Settings each have to change it. Neither check could pass on a key that did nothing.
  item("sidebar_nav_calculators")->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Return);
  flushEvents();
  EXPECT_EQ(router->location(), "/calculators");
  item("sidebar_nav_settings")->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Space);
  flushEvents();
  EXPECT_EQ(router->location(), "/settings");
}

// Tab to "Settings", a click on it, another window active and then this one again: the entry
// keeps the focus, without the ring (the pointer had the last word), and the next Tab goes on
// from it.
TEST_F(AppShellTest, TheEntryTheUserLeftTheFocusOnKeepsItWhenTheWindowIsActiveAgain) {
  router->go("/main");
  router->push("/calculators");
  flushEvents();
  QApplication::setActiveWindow(&window);
  flushEvents();
  SidebarNavItem* settings = item("sidebar_nav_settings");
  settings->setFocus(Qt::TabFocusReason);
  tapEntry("sidebar_nav_settings");
  ASSERT_EQ(router->location(), "/settings");
  ASSERT_TRUE(settings->hasFocus());
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  flushEvents();
  QApplication::setActiveWindow(&window);
  flushEvents();
  ASSERT_TRUE(settings->hasFocus());
  EXPECT_FALSE(KeyboardTap::of(settings)->ringShown());
  // The sign-out entry comes right after Settings in the Tab order. Had the window started over
  // when it became active, this press would have landed elsewhere, for example on the header.
  testing::pressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), sidebar()->signOutEntry());
}

TEST_F(AppShellTest, SidebarIsOpenOffTheSimulatorAndARailThereThatOpensOnlyAfter200ms) {
  router->go("/projects");
  flushEvents();
  EXPECT_DOUBLE_EQ(sidebar()->logicalWidth(), 256);
  EXPECT_EQ(sidebar()->width(), 256);
  EXPECT_DOUBLE_EQ(sidebar()->header()->logoOpacity(), 1);
  hover(sidebar());  // hovering does nothing off the simulator page
  // 500 ms is well past the 200 ms delay, so a pending opening would have shown by now.
  timers.advance(500);
  EXPECT_FALSE(sidebar()->expandedFlag());

  router->push("/simulator");
  flushEvents();
  ASSERT_TRUE(desktop()->onSimulator());
  EXPECT_EQ(sidebar()->width(), 64);
  EXPECT_DOUBLE_EQ(sidebar()->header()->logoOpacity(), 0);
  EXPECT_DOUBLE_EQ(item("sidebar_nav_home")->reveal(), 0);

  hover(sidebar());
  // 199 ms and then 1 ms more pin the delay to exactly 200 ms: the rail is still 64 wide one step
  // before and 256 wide on it.
  timers.advance(199);
  EXPECT_EQ(sidebar()->width(), 64);
  timers.advance(1);
  EXPECT_EQ(sidebar()->width(), 256);
  EXPECT_DOUBLE_EQ(sidebar()->header()->logoOpacity(), 1);
  EXPECT_DOUBLE_EQ(item("sidebar_nav_home")->reveal(), 1);
  unhover(sidebar());
  EXPECT_EQ(sidebar()->width(), 64);

  // Leaving before the delay is over: the pending opening is dropped.
  hover(sidebar());
  // 150 + 100 makes 250 ms since the pointer came in, which is past the delay. The rail stays at
  // 64 only if leaving cancelled the opening rather than merely closing what was open.
  timers.advance(150);
  unhover(sidebar());
  timers.advance(100);
  EXPECT_EQ(sidebar()->width(), 64);

  // A frame that goes takes its pending opening along.
  const int idle = timers.pendingCount();  // the projects page's refresh among them
  hover(sidebar());
  // Shows that hovering really left one timer waiting. Without this the final count of 0 would say
  // nothing about whether the destroyed sidebar took its timer along.
  ASSERT_EQ(timers.pendingCount(), idle + 1);
  QPointer<DesktopSidebar> gone = sidebar();
  router->go("/main");
  flushEvents();
  EXPECT_FALSE(gone);
  timers.advance(0);  // the dashboard's own first-frame step
  EXPECT_EQ(timers.pendingCount(), 0);
}

// The frame is built the first time a tab is visited, under whatever zoom is in force then.
TEST_F(AppShellTest, FrameBuiltUnderAZoomTakesIt) {
  // "/main" has no frame, so the zoom is already 1.25 when `go("/projects")` builds one. The open
  // sidebar's 256 becomes 256 x 1.25 = 320, and an entry's 50 is 40 x 1.25.
  router->go("/main");
  window.setZoom(1.25);
  router->go("/projects");
  flushEvents();
  EXPECT_EQ(sidebar()->width(), 320);
  EXPECT_EQ(item("sidebar_nav_home")->height(), 50);
}

TEST_F(AppShellTest, ContentIsWhiteOnTheSimulatorAndTheAdSlotOnlyElsewhere) {
  router->go("/projects");
  EXPECT_TRUE(desktop()->banner());
  EXPECT_EQ(desktop()->content()->palette().color(QPalette::Window), QColor(0xF4F7FA));
  router->push("/simulator");
  flushEvents();
  EXPECT_FALSE(desktop()->banner());
  EXPECT_EQ(desktop()->content()->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(AppShellTest, CleanSimulatorLeavesAtOnce) {
  router->go("/projects");
  router->push("/simulator");
  tapEntry("sidebar_nav_settings");
  EXPECT_FALSE(question());
  EXPECT_EQ(router->location(), "/settings");
}

TEST_F(AppShellTest, DirtySimulatorAsksAndCancelOrATapOutsideStays) {
  QPointer<QWidget> page = openDirtySimulator();
  // Both ways of declining run on the same page, Cancel first and the tap outside second, so the
  // second round also shows that the question can be asked again after a refusal.
  for (bool outside : {false, true}) {
    tapEntry("sidebar_nav_settings");
    ASSERT_TRUE(question());
    EXPECT_EQ(findByKey<QLabel>(question(), "unsaved_title")->text(), "Unsaved changes");
    EXPECT_EQ(findByKey<QLabel>(question(), "unsaved_message")->text(),
              "Save changes to this circuit before leaving?");
    if (outside) {
      testing::tapAt(&window, QPoint(window.width() - 5, 5));
      flushEvents();
    } else {
      answer("unsaved_cancel");
    }
    EXPECT_FALSE(question());
    EXPECT_EQ(router->location(), "/simulator");
    EXPECT_TRUE(page);
  }
}

TEST_F(AppShellTest, DirtySimulatorDiscardReachesSettingsWithTheSimulatorPageDestroyed) {
  QPointer<QWidget> page = openDirtySimulator();
  tapEntry("sidebar_nav_settings");
  answer("unsaved_discard");
  EXPECT_EQ(router->location(), "/settings");
  flushEvents();
  EXPECT_FALSE(page);
  // The simulator was taken off its own tab's stack as well, not just hidden behind Settings, so
  // coming back to that tab shows the projects list.
  EXPECT_EQ(router->branchLocations(routes::kSimulatorTab), QStringList{"/projects"});
}

TEST_F(AppShellTest, DirtySimulatorSaveStaysWhenTheSaveDoesNotGoThrough) {
  QPointer<QWidget> page = openDirtySimulator();

  // The `co_return` after the throw is never reached, but it makes the lambda a coroutine. The
  // exception is then carried by the task to whoever awaits it; without it the lambda would be a
  // plain function that throws at the call itself. A cancelled save keeps the page and shows no
  // toast.
  simSaveHook() = []() -> QCoro::Task<void> {
    throw SaveCancelledException();
    co_return;
  };
  tapEntry("sidebar_nav_settings");
  answer("unsaved_save");
  EXPECT_EQ(router->location(), "/simulator");
  EXPECT_TRUE(toast().isEmpty());

  // Any other exception also keeps the page, but here its text is shown after the fixed beginning,
  // giving "Could not save project: disk full".
  simSaveHook() = []() -> QCoro::Task<void> {
    throw std::runtime_error("disk full");
    co_return;
  };
  tapEntry("sidebar_nav_settings");
  answer("unsaved_save");
  EXPECT_EQ(router->location(), "/simulator");
  EXPECT_EQ(toast(), "Could not save project: disk full");
  EXPECT_TRUE(page);

  int saves = 0;
  // The hook only counts and leaves the unsaved-changes flag as it is, so it is the save ending
  // without an exception that lets the navigation go on. One answer must give one save.
  simSaveHook() = [&saves]() -> QCoro::Task<void> {
    ++saves;
    co_return;
  };
  tapEntry("sidebar_nav_settings");
  answer("unsaved_save");
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(router->location(), "/settings");
}

TEST_F(AppShellTest, HomeAndTheLogoPopOrGoToMain) {
  struct Case {
    const char* name;
    std::function<void(Router&)> arrange;
    const char* tapKey;
    QString endsOn;
    // The expected stack of root locations. "<shell>" is a mark for the cases that end inside the
    // frame, where only the number of root pages is checked and not their names.
    QStringList root;
  };
  // The cases differ in what lies under the current page. With a page below, the tap pops to it,
  // so the logo on the simulator ends on "/projects"; with nothing below, as after
  // `go("/settings")`, it goes to "/main".
  const std::vector<Case> cases = {
      {"home from a calculator page over the dashboard",
       [](Router& r) {
         r.go("/main");
         r.push("/calculators/ohms_law");
       },
       "sidebar_nav_home",
       "/main",
       {"/main"}},
      {"home from the projects pushed on the dashboard",
       [](Router& r) {
         r.go("/main");
         r.push("/projects");
       },
       "sidebar_nav_home",
       "/main",
       {"/main"}},
      {"home from the projects reached by go",
       [](Router& r) { r.go("/projects"); },
       "sidebar_nav_home",
       "/main",
       {"/main"}},
      {"logo from the simulator page over the projects",
       [](Router& r) {
         r.go("/projects");
         r.push("/simulator");
       },
       "sidebar_logo_header",
       "/projects",
       {"<shell>"}},
      {"logo from the settings reached by go",
       [](Router& r) { r.go("/settings"); },
       "sidebar_logo_header",
       "/main",
       {"/main"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*router);
    flushEvents();
    tapEntry(c.tapKey);
    EXPECT_EQ(router->location(), c.endsOn);
    if (c.root.front() == "<shell>") {
      EXPECT_EQ(router->rootLocations().size(), 1);
    } else {
      // Comparing the whole stack catches a second "/main" pushed on top of the first, which the
      // location alone would not show.
      EXPECT_EQ(router->rootLocations(), c.root);
    }
  }
}

TEST_F(AppShellTest, CalculatorsOnACalculatorPageOnlyPopsToTheIndex) {
  router->go("/calculators");
  // Held as a QPointer so that a rebuilt index cannot pass: if the first page had been destroyed,
  // `index.data()` would be null in the last comparison.
  QPointer<QWidget> index = router->currentPage();
  router->push("/calculators/ohms_law");
  flushEvents();
  tapEntry("sidebar_nav_calculators");
  EXPECT_EQ(router->location(), "/calculators");
  EXPECT_EQ(router->branchLocations(routes::kCalculatorsTab), QStringList{"/calculators"});
  EXPECT_EQ(router->currentPage(), index.data());  // the same index page, not a new one
}

TEST_F(AppShellTest, SignOutClearsTheAccountBeforeTheSessionThenShowsTheLanding) {
  auth.givenConfirmedAccount();
  runSync(prefs->completeOnboarding(AccountState::authFree));
  router->go("/settings");
  // -1 means the listener has not yet seen the cleared preferences. It writes the number of
  // account calls once and then keeps it. Clearing first gives 0, signing out of the session first
  // would give 1, and never clearing would leave -1, so the check for 0 tells all three apart.
  qsizetype callsAtLogout = -1;
  auto sub = prefs->addListener([&] {
    if (!prefs->hasCompletedOnboarding() && callsAtLogout < 0) callsAtLogout = auth.calls.size();
  });
  tapEntry("sidebar_sign_out");
  EXPECT_EQ(callsAtLogout, 0);  // the preferences were cleared before the session was touched
  EXPECT_EQ(auth.calls, QStringList{"signOutToGuest"});
  EXPECT_EQ(router->location(), "/");
  EXPECT_FALSE(store.contains(prefkeys::kAccountState));
}

TEST_F(AppShellTest, FailingSignOutToastsAndStays) {
  // Fails only the session part of the sign-out, by an exception whose text must turn up in the
  // toast, and the settings page has to stay.
  auth.failSignOut = true;
  router->go("/settings");
  tapEntry("sidebar_sign_out");
  EXPECT_EQ(toast(), "Could not sign out: network unreachable");
  EXPECT_EQ(router->location(), "/settings");
}

TEST_F(AppShellTest, SignOutFromADirtySimulatorAsksFirst) {
  openDirtySimulator();
  tapEntry("sidebar_sign_out");
  answer("unsaved_cancel");
  // No call at all may reach the account service once the question was cancelled, so the question
  // has to come before any part of the sign-out.
  EXPECT_TRUE(auth.calls.isEmpty());
  EXPECT_EQ(router->location(), "/simulator");
}

TEST_F(AppShellTest, TabSwitchStartsShiftedAndFadedAndNavigationInsideATabDoesNot) {
  router->go("/projects");
  flushEvents();
  // Set after the first page has settled. With the factor at 1 the tab switch has a duration, so
  // its first frame can be read below instead of its end.
  anim::setDurationFactor(1);
  ShellTabContent* content = desktop()->content();

  router->push("/simulator");  // inside the tab
  EXPECT_DOUBLE_EQ(content->t(), 1);
  EXPECT_DOUBLE_EQ(content->offsetX(), 0);

  // Another tab; no events run before the checks, so the animation stands at its start.
  testing::tap(item("sidebar_nav_settings"));
  EXPECT_EQ(router->location(), "/settings");
  EXPECT_DOUBLE_EQ(content->t(), 0.92);
  // The widget rounds to whole pixels, so 6.4 shows up as 6, which is 0.4 off and passes; 7 would
  // be 0.6 off and fail. The function behind it is checked further down without rounding, to 1e-9.
  EXPECT_NEAR(content->offsetX(), 6.4, 0.5);  // whole device pixels
  EXPECT_DOUBLE_EQ(content->opacity(), 0.92);

  const SlideFade start = shellSlideFade(0.92);
  EXPECT_NEAR(start.offsetX, 6.4, 1e-9);
  EXPECT_DOUBLE_EQ(start.opacity, 0.92);
  const SlideFade end = shellSlideFade(1);
  EXPECT_DOUBLE_EQ(end.offsetX, 0);
  EXPECT_DOUBLE_EQ(end.opacity, 1);
}

TEST_F(AppShellTest, PicturesOfTheFrameAt100And125Percent) {
  for (double zoom : {1.0, 1.25}) {
    const QString suffix = zoom == 1.0 ? "100" : "125";
    window.setZoom(zoom);
    // The window grows with the zoom, from 1200 x 760 to 1500 x 950, so both sets of pictures show
    // the same layout area.
    window.resize(int(1200 * zoom), int(760 * zoom));
    router->go("/projects");
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(&window, "app_shell_projects_" + suffix).isEmpty());
    router->push("/simulator");
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(&window, "app_shell_simulator_closed_" + suffix).isEmpty());
    hover(sidebar());
    hover(item("sidebar_nav_calculators"));
    // Exactly the rail's opening delay, so the last picture shows it open with Calculators
    // hovered.
    timers.advance(200);
    flushEvents();
    EXPECT_FALSE(testing::grabToPng(&window, "app_shell_simulator_open_" + suffix).isEmpty());
    // Both hovers are undone so that the next round takes its pictures of the closed rail with
    // nothing tinted. The pictures are not compared with anything here; only an empty result
    // fails.
    unhover(item("sidebar_nav_calculators"));
    unhover(sidebar());
  }
}

// ---- where the focus goes when pages change ------------------------------------------------

// The control whose keyboard ring shows, if any: only the focused control can show one.
std::string shownRing() {
  // `focus` is null when nothing has the focus. It is read only after `tap` has proved non-null,
  // so that order in the return must stay.
  QWidget* focus = QApplication::focusWidget();
  const KeyboardTap* tap = KeyboardTap::of(focus);
  return tap && tap->ringShown() ? focus->objectName().toStdString() : std::string();
}

// The simulator takes the focus as it shows, as in the running program; whatever page the
// mouse goes to next, that focus must not turn up as a ring on some other control.
TEST_F(AppShellTest, MouseOnlyNavigationShowsNoRingAnywhere) {
  QApplication::setActiveWindow(&window);
  auto openSimulator = [this](bool dirty) {
    router->go("/projects");
    router->push("/simulator");
    // Set in both directions, so a round never inherits the flag from the one before it.
    simIsDirty().setValue(dirty);
    flushEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && router->currentPage()->isAncestorOf(focus)) << "the canvas has it";
  };
  auto expectNoRing = [this](const char* step, const char* location) {
    SCOPED_TRACE(step);
    EXPECT_EQ(router->location(), location);
    EXPECT_EQ(shownRing(), "");
    // Stricter than the ring check: a control that quietly kept the focus would show no ring now
    // but would decide where the next Tab goes.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
  };

  openSimulator(false);
  tapEntry("sidebar_nav_calculators");
  expectNoRing("simulator, then Calculators", "/calculators");
  testing::tap(findByKey(&window, "calc_tile_ohms_law"));
  flushEvents();
  expectNoRing("the Ohm's law tile", "/calculators/ohms_law");
  tapEntry("sidebar_nav_simulator");
  expectNoRing("back to Projects", "/projects");

  openSimulator(false);
  testing::tap(findByKey(&window, "sim_back"));
  flushEvents();
  expectNoRing("the simulator's back arrow", "/projects");

  openSimulator(true);
  testing::tap(findByKey(&window, "sim_back"));
  flushEvents();
  answer("unsaved_discard");
  expectNoRing("Discard in the unsaved-changes question", "/projects");
}

// One lap of Tab over the simulator page in the frame, from nowhere: every stop shows where the
// focus is (a ring, the search field its border) while the rail settles, none is a scroll area,
// the canvas or the page itself, and the library's categories and cards, the back arrow, the
// wire colours and the zoom column are reached, a group of keys one stop.
TEST_F(AppShellTest, TabOverTheSimulatorShowsEveryStopAndReachesEveryControl) {
  QApplication::setActiveWindow(&window);
  router->go("/projects");
  router->push("/simulator");
  flushEvents();
  // The simulator takes the focus as it shows, which would start the walk in the middle of the
  // page. With no focus, the first stop is the sidebar's header, as the list below expects.
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  const std::vector<testing::TabStop> stops =
      testing::walkTabs(60, &window, [this](std::size_t, QWidget* focus) {
        // Runs at every stop, before the check. The second that passes is more than the rail's 200
        // ms, so the check looks at a sidebar that has had time to open or close.
        timers.advance(1000);
        flushEvents();
        EXPECT_EQ(testing::unseenFocus(focus), "");
      });
  // Compared whole and in order, so a control added to the sidebar, the toolbar or the zoom column
  // needs its name at its place here. Groups appear under the one member that takes the focus:
  // "lib_card_pwr3ph" for the cards and "wco_default" for the wire colours.
  const std::vector<std::string> expected{"sidebar_logo_header",
                                          "sidebar_nav_home",
                                          "sidebar_nav_simulator",
                                          "sidebar_nav_calculators",
                                          "sidebar_nav_settings",
                                          "sidebar_sign_out",
                                          "lib_search",
                                          "lib_cat_power_supply",
                                          "lib_card_pwr3ph",
                                          "sim_back",
                                          "btn_run",
                                          "btn_stop",
                                          "btn_undo",
                                          "btn_del",
                                          "btn_clear",
                                          "btn_save",
                                          "btn_save_as",
                                          "btn_open",
                                          "wco_default",
                                          "btn_zoom_in",
                                          "btn_zoom_out",
                                          "btn_zoom_reset"};
  std::vector<std::string> names;
  for (const QString& name : testing::stopNames(stops)) names.push_back(name.toStdString());
  EXPECT_EQ(names, expected);
}

TEST_F(AppShellTest, ACalculatorOpenedByKeyboardStartsInItsFirstField) {
  QApplication::setActiveWindow(&window);
  router->go("/calculators");
  flushEvents();
  QWidget* tile = findByKey(&window, "calc_tile_ohms_law");
  tile->setFocus(Qt::TabFocusReason);
  testing::pressKey(Qt::Key_Return);
  flushEvents();
  ASSERT_EQ(router->location(), "/calculators/ohms_law");
  QWidget* page = router->currentPage();
  auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(page->isAncestorOf(focus));
  // First means the first that `findChildren` returns, not the topmost on the screen.
  EXPECT_EQ(focus, page->findChildren<QLineEdit*>().front()) << "the first of its fields";
}

TEST_F(AppShellTest, TheSidebarLogoStandsInTheSameSpotAfterAZoomAndBack) {
  router->go("/projects");
  flushEvents();
  // The pointer is used across both changes of zoom, so the test counts on the header moving and
  // resizing its logo rather than making a new one.
  const QWidget* logo = sidebar()->header()->logo();
  const QRect before = logo->geometry();
  window.setZoom(1.25);
  flushEvents();
  EXPECT_EQ(logo->y(), (sidebar()->header()->height() - logo->height()) / 2) << "centred at 125 %";
  window.setZoom(1.0);
  flushEvents();
  EXPECT_EQ(logo->geometry(), before);
}

// ---- the simulator page's back -------------------------------------------------------------

TEST_F(AppShellTest, SimulatorBackWithoutChangesGoesToProjectsWithoutAsking) {
  router->go("/projects");
  router->push("/simulator");
  flushEvents();
  auto* screen = dynamic_cast<SimulatorScreen*>(router->currentPage());
  ASSERT_NE(screen, nullptr);
  QWidget* back = findByKey(&window, "sim_back");
  ASSERT_EQ(back, screen->backButton());
  EXPECT_EQ(back->size(), QSize(45, 45));  // 36 at the page's 125 %
  EXPECT_TRUE(findByKey(&window, "toolbar")->isAncestorOf(back));

  testing::tap(back);
  flushEvents();
  EXPECT_EQ(router->location(), "/projects");
  EXPECT_FALSE(question());
}

TEST_F(AppShellTest, SimulatorBackWithUnsavedChangesStaysUnlessDiscarded) {
  QPointer<QWidget> page = openDirtySimulator();
  QWidget* back = findByKey(&window, "sim_back");

  testing::tap(back);
  flushEvents();
  answer("unsaved_cancel");
  EXPECT_EQ(router->location(), "/simulator");

  testing::tap(back);
  flushEvents();
  ASSERT_TRUE(question());
  testing::tapAt(&window, {20, 20});  // the barrier outside the question
  flushEvents();
  EXPECT_FALSE(question());
  EXPECT_EQ(router->location(), "/simulator");

  // System back asks too, and system back on the question stays.
  EXPECT_FALSE(router->maybePop());
  flushEvents();
  ASSERT_TRUE(question());
  // Both calls return false, for different reasons: the first leaves the page up and brings the
  // question, the second only takes the question away. In neither case has the page been popped.
  EXPECT_FALSE(router->maybePop());
  flushEvents();
  EXPECT_FALSE(question());
  EXPECT_EQ(router->location(), "/simulator");
  EXPECT_TRUE(page);

  testing::tap(back);
  flushEvents();
  answer("unsaved_discard");
  EXPECT_EQ(router->location(), "/projects");
  EXPECT_FALSE(page);
  // The flag lives outside the page and would outlast it, so Discard has to lower it; otherwise a
  // later page would seem to have unsaved changes.
  EXPECT_FALSE(simIsDirty().value());
}

TEST_F(AppShellTest, SimulatorBackStaysWhenTheSaveDoesNotGoThrough) {
  openDirtySimulator();
  QWidget* back = findByKey(&window, "sim_back");
  simSaveHook() = []() -> QCoro::Task<void> {
    throw SaveCancelledException();
    co_return;
  };
  testing::tap(back);
  flushEvents();
  answer("unsaved_save");
  EXPECT_EQ(router->location(), "/simulator");
  EXPECT_TRUE(toast().isEmpty());

  // A named circuit saves without a dialog: its failure is told in a toast.
  simSaveHook() = []() -> QCoro::Task<void> {
    throw std::runtime_error("disk full");
    co_return;
  };
  testing::tap(back);
  flushEvents();
  answer("unsaved_save");
  EXPECT_EQ(router->location(), "/simulator");
  EXPECT_EQ(toast(), "Could not save project: disk full");

  // A save that ends normally is all the back arrow waits for, after the cancelled and the failed
  // one have both kept the page.
  simSaveHook() = []() -> QCoro::Task<void> { co_return; };
  testing::tap(back);
  flushEvents();
  answer("unsaved_save");
  EXPECT_EQ(router->location(), "/projects");
}

TEST_F(AppShellTest, EachProjectNameHasItsOwnWorkspace) {
  router->go("/simulator", QString("Circuit A"));
  flushEvents();
  auto* a = dynamic_cast<SimulatorScreen*>(router->currentPage());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->body()->projectName(), std::optional<QString>("Circuit A"));
  // Watches the first workspace through its destruction. Comparing `a` with `b` would not do,
  // since a new page may be given the address of the old one.
  QPointer<SimulatorCanvasBody> bodyA = a->body();
  window.resize(1000, 760);
  flushEvents();
  // A resize must keep the very same page: only another project name makes a new workspace,
  // although both routes share the path "/simulator".
  EXPECT_EQ(router->currentPage(), a);

  router->go("/simulator", QString("Circuit B"));
  flushEvents();
  auto* b = dynamic_cast<SimulatorScreen*>(router->currentPage());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->body()->projectName(), std::optional<QString>("Circuit B"));
  EXPECT_FALSE(bodyA);

  // A dirty circuit leaves the window's title alone.
  b->body()->state().controller().placeComponent("bulb", 40, 40);
  flushEvents();
  // Here an edit raises the flag, through the controller, while most tests above set it by hand.
  EXPECT_TRUE(simIsDirty().value());
  EXPECT_EQ(window.windowTitle(), "Korvane");
}

// Two projects of one name are two workspaces, each opening its own document: the projects
// screen hands the route the tile's id.
TEST_F(AppShellTest, EachProjectOfOneNameHasItsOwnWorkspaceAndDocument) {
  auto local = std::make_shared<LocalSaveStorage>(std::nullopt,
                                                  LocalStoreOptions{.root = dir.path() + "/docs"});
  activeStorageNotifier().setValue(local);
  QPointer<SimulatorCanvasBody> previous;
  for (const QString id : {"circuit-1", "circuit-2"}) {
    runSync(testing::saveText(
        *local, QString::fromStdString(ProjectSerializer::encode(
                    {}, {}, "Circuit", id.toStdString(), std::chrono::microseconds(0)))));
  }
  // Opened in the opposite order to the saving. A lookup by name would find the same document both
  // times, and since the ids differ, one of the two rounds would then fail.
  for (const QString id : {"circuit-2", "circuit-1"}) {
    SCOPED_TRACE(id.toStdString());
    router->go("/simulator", QVariant::fromValue(ProjectRef("Circuit", id)));
    flushEvents();
    auto* page = dynamic_cast<SimulatorScreen*>(router->currentPage());
    ASSERT_NE(page, nullptr);
    // In the first round `previous` is still empty and this holds by itself; it is the second
    // round that shows the first workspace gone.
    EXPECT_FALSE(previous) << "another project of the name is another page";
    previous = page->body();
    EXPECT_EQ(page->body()->projectName(), std::optional<QString>("Circuit"));
    SimController& sim = page->body()->state().controller();
    // The document is loaded after the page is up, so the id is polled. The fake timers stand
    // still on their own, hence the 16 ms step on each try.
    EXPECT_TRUE(testing::waitUntil([&] {
      timers.advance(16);
      return sim.overwriteProjectId() == id;
    }));
  }
}

// The projects screen hands on the document its check read and decoded: the page opens that
// project, and the route's key stays the project's id.
TEST_F(AppShellTest, ARouteCarryingTheDocumentDecodedBeforeOpensThatDocument) {
  auto local = std::make_shared<LocalSaveStorage>(std::nullopt,
                                                  LocalStoreOptions{.root = dir.path() + "/docs"});
  activeStorageNotifier().setValue(local);
  // Both documents carry the id "circuit-1" and differ only in their name. The name the controller
  // ends up with therefore tells which one was opened: "Read" came with the route, "On disk" would
  // have come from the storage.
  const auto document = [](const char* name) {
    return QString::fromStdString(
        ProjectSerializer::encode({}, {}, name, "circuit-1", std::chrono::microseconds(0)));
  };
  runSync(testing::saveText(*local, document("On disk")));
  const auto decoded = std::make_shared<const ProjectData>(
      ProjectSerializer::decode(document("Read").toStdString()));
  router->go("/simulator",
             QVariant::fromValue(ProjectToLoad{ProjectRef("Read", "circuit-1"), decoded}));
  flushEvents();
  auto* page = dynamic_cast<SimulatorScreen*>(router->currentPage());
  ASSERT_NE(page, nullptr);
  SimController& sim = page->body()->state().controller();
  EXPECT_TRUE(testing::waitUntil([&] {
    timers.advance(16);
    return sim.overwriteProjectId() == QString("circuit-1");
  }));
  EXPECT_EQ(sim.projectName(), std::optional<QString>("Read")) << "not read from the file again";
}

}  // namespace
}  // namespace korvane
