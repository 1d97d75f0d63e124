// The dashboard: the greeting per account, the navigation of the strip, card and tiles, when it
// asks for a refresh (first frame, resumes, preference changes, never after it is gone), the
// version it hands to the bell, and screenshots at two interface zooms.
#include "screens/dashboard/main_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "dashboard_fixture.h"
#include "screens/dashboard/dashboard_widgets.h"
#include "support/ui/tab_walk.h"
#include "ui/theme/tokens.h"

namespace korvane {
namespace {

using testing::announcement;
using testing::DashboardTest;
using testing::findByKey;
using testing::minutesAgo;

class MainScreenTest : public DashboardTest {};

// Each round stores the account first and then opens a new page, so this covers the state a page
// starts with, not a change while it is open.
TEST_F(MainScreenTest, GreetingFollowsTheAccountAndTheStoredName) {
  struct Case {
    AccountState state;
    std::optional<QString> name;
    QString label;
    QString shownName;
    bool strip;
  };
  // A guest stays "there" even with "Ana" stored; a signed-in account without a name falls back to
  // "User". The strip is for guests alone.
  const Case cases[] = {
      {AccountState::guest, std::nullopt, "WELCOME", "there", true},
      {AccountState::guest, "Ana", "WELCOME", "there", true},
      {AccountState::authFree, std::nullopt, "WELCOME BACK", "User", false},
      {AccountState::authFree, "Ana", "WELCOME BACK", "Ana", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownName.toStdString() + (c.name ? " stored" : " none"));
    testing::runSync(prefs->completeOnboarding(c.state, c.name));
    openPage();
    auto* welcome = findByKey<WelcomeBlock>(page, "welcome_block");
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->label(), c.label);
    EXPECT_EQ(welcome->name(), c.shownName);
    EXPECT_EQ(findByKey(page, "status_strip")->isVisible(), c.strip);
  }
}

// The page opens before the sign-in and is not reopened. No events are flushed before the checks,
// so the page must have taken the change by the time runSync returns.
TEST_F(MainScreenTest, GreetingFollowsASignInWhileOpen) {
  openPage();
  testing::runSync(prefs->completeOnboarding(AccountState::authFree, QString("Mira")));
  auto* welcome = findByKey<WelcomeBlock>(page, "welcome_block");
  EXPECT_EQ(welcome->label(), "WELCOME BACK");
  EXPECT_EQ(welcome->name(), "Mira");
  EXPECT_FALSE(findByKey(page, "status_strip")->isVisible());
}

TEST_F(MainScreenTest, CardAndTilesPushTheirPagesAndTheStripReplacesWithSignUp) {
  openPage();
  const std::pair<const char*, const char*> targets[] = {
      {"featured_simulator_card", "/projects"},
      {"quick_action_calculators", "/calculators"},
      {"quick_action_settings", "/settings"},
      {"quick_action_contact", "/contact"},
  };
  for (const auto& [key, route] : targets) {
    QWidget* target = findByKey(page, key);
    ASSERT_NE(target, nullptr) << key;
    testing::tap(target);
    // Stops the test before back() is called on an empty vector, which would be undefined
    // behaviour.
    ASSERT_FALSE(pushed.empty()) << key;
    EXPECT_EQ(pushed.back(), route);
  }
  // Four taps, four entries: a tap that pushed twice would pass the check on back() but fail here.
  EXPECT_EQ(pushed.size(), 4u);
  EXPECT_TRUE(replaced.empty());

  testing::tap(findByKey(page, "status_strip"));
  EXPECT_EQ(replaced, std::vector<QString>{"/signup"});
  // The strip leaves the pushed list alone, so sign-up takes the dashboard's place and does not
  // open over it.
  EXPECT_EQ(pushed.size(), 4u);
}

TEST_F(MainScreenTest, TabReachesTheBellStripCardAndTilesWithARingAndEnterOrSpaceTapsThem) {
  openPage();
  // Qt gives keyboard focus only within the active window; without this focusWidget() could stay
  // null.
  QApplication::setActiveWindow(window.get());
  // The window may hand its first control the focus as it comes up; Tab starts from nowhere.
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  // The order is part of the check: it follows the page from the bell at the top down to the last
  // tile.
  const std::vector<QString> expected{"announcements_bell",      "status_strip",
                                      "featured_simulator_card", "quick_action_calculators",
                                      "quick_action_settings",   "quick_action_contact"};
  const std::vector<testing::TabStop> stops = testing::walkTabs(expected.size(), window.get());
  for (std::size_t i = 0; i < stops.size(); ++i) {
    ASSERT_NE(stops[i].widget, nullptr) << i;
    const std::string name = stops[i].widget->objectName().toStdString();
    ASSERT_TRUE(stops[i].hasTap) << name;
    EXPECT_TRUE(stops[i].ringShown) << name;
  }
  EXPECT_EQ(testing::stopNames(stops), expected);

  // The ring is painted: the focused tile's left edge turns to the focus colour.
  QWidget* tile = findByKey(page, "quick_action_contact");
  // The walk ended on the contact tile, so it still holds the focus when grabbed. Column 1 at half
  // height lies within the ring and away from the corners.
  const QImage shot = tile->grab().toImage();
  EXPECT_EQ(shot.pixelColor(1, shot.height() / 2).rgb(), tokens::color(tokens::kSkyBlue).rgb());

  // Walks back from the contact tile. Return pushes /contact; one step back, Space pushes
  // /settings; two steps back pass the calculators untapped and keypad Enter on the card pushes
  // /projects; one more step and Space on the strip replaces with /signup.
  testing::pressKey(Qt::Key_Return);
  testing::pressKey(Qt::Key_Backtab);
  testing::pressKey(Qt::Key_Space);
  testing::pressKey(Qt::Key_Backtab);
  testing::pressKey(Qt::Key_Backtab);
  testing::pressKey(Qt::Key_Enter, Qt::KeypadModifier);
  testing::pressKey(Qt::Key_Backtab);
  testing::pressKey(Qt::Key_Space);
  EXPECT_EQ(pushed, (std::vector<QString>{"/contact", "/settings", "/projects"}));
  EXPECT_EQ(replaced, std::vector<QString>{"/signup"});
}

// The tap leads to sign-up in both cases; what changes is the wording.
TEST_F(MainScreenTest, TheStripPromisesSyncOnlyWithAnAccountServer) {
  for (const bool server : {true, false}) {
    SCOPED_TRACE(server ? "server" : "no server");
    // openPage reads this flag as it builds the page, so it has to be set first.
    accountServer = server;
    openPage();
    auto* strip = dynamic_cast<StatusStrip*>(findByKey(page, "status_strip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible()) << "it keeps its place";
    EXPECT_EQ(strip->lead(), server ? "Create free account" : "Guest mode");
    EXPECT_EQ(strip->tail(), server ? " — Stay connected" : " — Projects saved on this computer");
    // The record outlives the page. Without clearing it the second round would compare two
    // "/signup" entries with one.
    replaced.clear();
    testing::tap(strip);
    EXPECT_EQ(replaced, std::vector<QString>{"/signup"});
  }
  // The loop ended with `server` false, so the window still shows that page.
  EXPECT_FALSE(testing::grabToPng(window.get(), "dashboard_no_server").isEmpty());
}

// Goes through each trigger that asks for a refresh when notifications are on: the step after the
// first frame, a resume and a preference change. The switch is off before the page opens, so even
// the first one must stay silent.
TEST_F(MainScreenTest, NotificationsOffNeverAsksForARefresh) {
  testing::runSync(prefs->setProductUpdatesNotifications(false));
  openPage();
  timers.advance(0);
  lifecycle.fire(AppLifecycleState::resumed);
  testing::runSync(prefs->setZoomLevel(1.1));
  EXPECT_TRUE(refreshes.empty());
}

TEST_F(MainScreenTest, RefreshesAfterTheFirstFrameOnResumesAndPreferenceChanges) {
  openPage();
  EXPECT_TRUE(refreshes.empty()) << "not before the first frame";
  // Runs the step that is already due without moving the time on.
  timers.advance(0);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_FALSE(refreshes[0].force);

  // Only the return to the foreground counts; going inactive leaves the count at one.
  lifecycle.fire(AppLifecycleState::inactive);
  EXPECT_EQ(refreshes.size(), 1u);
  lifecycle.fire(AppLifecycleState::resumed);
  ASSERT_EQ(refreshes.size(), 2u);

  // Switching back on marks a bootstrap as pending: that refresh is forced.
  testing::runSync(prefs->setProductUpdatesNotifications(false));
  // Switching off is a preference change too, but it asks for nothing.
  EXPECT_EQ(refreshes.size(), 2u);
  testing::runSync(prefs->setProductUpdatesNotifications(true));
  ASSERT_EQ(refreshes.size(), 3u);
  EXPECT_TRUE(refreshes.back().force);
}

TEST_F(MainScreenTest, AfterDisposeNothingRefreshes) {
  openPage();
  // Deleting a child widget also takes it out of its parent, so the window does not delete it
  // again in TearDown. The step for the first frame is still waiting at this moment, which makes
  // the advance below a real trial.
  delete page;
  timers.advance(0);
  lifecycle.fire(AppLifecycleState::resumed);
  testing::runSync(prefs->setZoomLevel(1.1));
  EXPECT_TRUE(refreshes.empty());
}

TEST_F(MainScreenTest, TheReadVersionDecidesWhatTheBellShows) {
  // The announcement asks for at least version 1.0.0, so whether it counts as unseen depends on
  // the version the page could read.
  hold({announcement("v", minutesAgo(5), false, QString("1.0.0"))});
  struct Case {
    bool fail;
    QString version;
    int unseen;
  };
  // A failed read leaves the version empty and the bell at 0; 1.2.0 is above the minimum and gives
  // 1.
  for (const Case& c : {Case{true, "", 0}, Case{false, "1.2.0", 1}}) {
    SCOPED_TRACE(c.version.toStdString());
    // The reader is prepared before the page opens, since opening is what makes the page read it.
    versionReader.fail = c.fail;
    versionReader.version.version = c.version;
    openPage();
    EXPECT_EQ(page->appVersion(), c.version);
    auto* bell = findByKey<AnnouncementsBell>(page, "announcements_bell");
    EXPECT_EQ(bell->appVersion(), c.version);
    EXPECT_EQ(bell->unseenCount(), c.unseen);
  }
}

// The samples fit a fall of 0.6 over 750 ms and an equal rise: at 375 ms 1.0 - 0.6 * 375 / 750 =
// 0.7, and at 1125 ms it is 0.7 again on the way up.
TEST_F(MainScreenTest, PulsingDotRunsBetweenFullAndFortyPercent) {
  const std::pair<int, double> samples[] = {
      {0, 1.0}, {750, 0.4}, {1500, 1.0}, {375, 0.7}, {1125, 0.7}};
  for (const auto& [ms, opacity] : samples) {
    EXPECT_NEAR(PulsingDot::opacityAt(ms), opacity, 1e-9) << ms;
  }
  EXPECT_GT(PulsingDot::opacityAt(100), PulsingDot::opacityAt(200)) << "falling first";
}

TEST_F(MainScreenTest, Screenshots) {
  // Set once: the list sits in the shared service, so the pages of both rounds find it.
  hold({announcement("n1", minutesAgo(3)), announcement("n2", minutesAgo(90))});
  for (double scale : {1.0, 1.25}) {
    const QString suffix = scale == 1.0 ? "100" : "125";
    openPage({900, 820}, scale);
    testing::grabToPng(window.get(), "dashboard_guest_" + suffix);
    testing::runSync(prefs->completeOnboarding(AccountState::authFree, QString("Alexandra")));
    // Lets the new greeting and the hidden strip settle into the layout before the picture is
    // taken.
    testing::flushEvents();
    testing::grabToPng(window.get(), "dashboard_signed_in_" + suffix);
    // Ends the sign-in, or the second round's guest picture would open with Alexandra's greeting.
    testing::runSync(prefs->logout());
  }
}

}  // namespace
}  // namespace korvane
