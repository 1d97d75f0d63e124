// The bell: its badge count, the panel's rows, placement and empty state, what opening records,
// dismissing, the opening and closing animation and the bell's disposal.
#include "screens/dashboard/announcements_bell.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "dashboard_fixture.h"
#include "ui/kit/animation.h"

namespace korvane {
namespace {

using testing::announcement;
using testing::DashboardTest;
using testing::findByKey;
using testing::minutesAgo;
using testing::runSync;

// Shows the bell alone in a window, over the dashboard fixture's preferences and clock, and reads
// the badge and the panel back as plain text and ids.
class BellTest : public DashboardTest {
 protected:
  // The bell at the top right of a page-sized widget.
  AnnouncementsBell* openBell(QString version = "1.0.0", QSize size = {900, 700},
                              double scale = 1.0) {
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    // The stretch takes up the free width and pushes the bell to the right.
    row->addStretch();
    bell = new AnnouncementsBell(*prefs, std::move(version), &clock, host);
    row->addWidget(bell, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    row->addLayout(column);
    showInWindow(host, size, scale);
    return bell;
  }

  QLabel* badge() const { return findByKey<QLabel>(bell, "announcements_badge"); }
  // A hidden badge reads as empty text, so one comparison checks both the number and that it
  // shows.
  QString badgeText() const { return badge()->isVisible() ? badge()->text() : QString(); }

  // Ids in the order of the panel's row widgets. The result is empty when there is no panel as
  // well as when it has no rows, so a test that cares has to check the panel separately.
  QStringList rowIds() const {
    QStringList ids;
    if (!bell->panel()) return ids;
    for (auto* row : bell->panel()->findChildren<AnnouncementRow*>()) {
      // Skips only rows hidden on purpose; isVisible would also drop rows whose parent is not
      // shown yet.
      if (!row->isHidden()) ids << row->announcement().id;
    }
    return ids;
  }

  // Newest first: n0 is one minute old and each later number a minute older, so the ids newer than
  // n2 are n0 and n1.
  AnnouncementList many(int count) {
    AnnouncementList list;
    for (int i = 0; i < count; ++i) list << announcement(QString("n%1").arg(i), minutesAgo(i + 1));
    return list;
  }

  // Stays null in tests that show the whole dashboard page instead of calling openBell.
  AnnouncementsBell* bell = nullptr;
};

// Walks one badge through its rules: twelve entries give 12, a dismissed n3 leaves 11, and with n2
// as last seen only the two newer ones count. An unknown last seen id has no place in the list, so
// the one entry left is counted.
TEST_F(BellTest, BadgeCountsEveryVisibleEntryWithoutALastSeenIdUncapped) {
  hold(many(12));
  openBell();
  EXPECT_EQ(badgeText(), "12");

  runSync(prefs->dismissAnnouncement("n3"));
  EXPECT_EQ(badgeText(), "11");

  runSync(prefs->setLastSeenAnnouncementId("n2"));  // newer than it: n0 and n1
  EXPECT_EQ(badgeText(), "2");

  hold(many(1));
  runSync(prefs->setLastSeenAnnouncementId("gone"));  // not in the list: counts everything
  EXPECT_EQ(badgeText(), "1");
}

// The setting silences the badge only. Opening still records n0, the newest, as seen.
TEST_F(BellTest, NotificationsOffHideTheBadgeButThePanelStillListsAndRecords) {
  hold(many(3));
  runSync(prefs->setProductUpdatesNotifications(false));
  openBell();
  EXPECT_FALSE(badge()->isVisible());
  bell->toggle();
  EXPECT_EQ(rowIds(), (QStringList{"n0", "n1", "n2"}));
  EXPECT_EQ(prefs->lastSeenAnnouncementId(), QString("n0"));
}

// The newest entry is dismissed, so opening must record the newest one the user can see, "old".
TEST_F(BellTest, OpeningRecordsTheNewestVisibleId) {
  hold({announcement("new", minutesAgo(1)), announcement("old", minutesAgo(5))});
  runSync(prefs->dismissAnnouncement("new"));
  openBell();
  EXPECT_EQ(badgeText(), "1");
  bell->toggle();
  EXPECT_EQ(prefs->lastSeenAnnouncementId(), QString("old"));
  EXPECT_FALSE(badge()->isVisible());
  // Loads a second set of preferences from the same store, to show that the id was saved and not
  // just kept in memory.
  EXPECT_EQ(runSync(AppPrefsNotifier::load(store))->lastSeenAnnouncementId(), QString("old"));

  // One published while the panel is open shows at once and is counted.
  hold({announcement("newer", minutesAgo(0)), announcement("new", minutesAgo(1)),
        announcement("old", minutesAgo(5))});
  EXPECT_EQ(rowIds(), (QStringList{"newer", "old"}));
  // Two entries are newer than "old", but "new" is still dismissed, so the count is 1.
  EXPECT_EQ(badgeText(), "1");
}

// The only entry asks for version 9.0.0 while the bell runs as 1.0.0, so the list is not empty but
// nothing in it is visible. No id may be recorded then, and the store is not touched.
TEST_F(BellTest, OpeningWithNothingVisibleRecordsNothing) {
  hold({announcement("old", minutesAgo(5), false, QString("9.0.0"))});
  openBell();
  const int writes = store.writeCount;
  bell->toggle();
  EXPECT_FALSE(prefs->lastSeenAnnouncementId());
  EXPECT_EQ(store.writeCount, writes);
  EXPECT_NE(findByKey(bell->panel(), "announcements_empty"), nullptr);
}

// Ages round down: 125 minutes read as 2h.
TEST_F(BellTest, PanelListsRowsNewestFirstWithTheirAges) {
  Announcement longBody = announcement("long", minutesAgo(0));
  // The sentence is 28 characters long and repeated 30 times, 840 in all, to overrun the line
  // limit; the last line kept must then end in an ellipsis.
  longBody.body = QString("A body that goes on and on. ").repeated(30);
  longBody.title = "<b>not bold</b>";
  hold({longBody, announcement("hour", minutesAgo(125)),
        announcement("old", UtcTime::fromMillis(testing::kNowMs - 40LL * 86'400'000))});
  openBell();
  bell->toggle();
  ASSERT_EQ(rowIds(), (QStringList{"long", "hour", "old"}));
  auto rows = bell->panel()->findChildren<AnnouncementRow*>();
  EXPECT_EQ(rows[0]->age(), "just now");
  EXPECT_EQ(rows[1]->age(), "2h ago");
  EXPECT_EQ(rows[0]->bodyLines().size(), AnnouncementRow::kBodyMaxLines);
  EXPECT_TRUE(rows[0]->bodyLines().last().endsWith(QChar(0x2026)));
  EXPECT_EQ(rows[1]->bodyLines().size(), 1);
}

TEST_F(BellTest, PanelHangsUnderTheBellsRightEdgeWithinItsLimits) {
  struct Case {
    QSize window;
    int rows;
  };
  // The wide window hits the 400 cap, as 85% of 900 is 765; at 360 the share wins with 306. Twelve
  // rows in a window 400 high test the height limit of 240.
  for (const Case& c : {Case{{900, 700}, 2}, Case{{360, 700}, 2}, Case{{900, 400}, 12}}) {
    // Packs both sizes into one number for the trace: 900 by 700 reads 9000700.
    SCOPED_TRACE(c.window.width() * 10000 + c.window.height());
    hold(many(c.rows));
    openBell("1.0.0", c.window);
    bell->toggle();
    QWidget* panel = bell->panel();
    ASSERT_NE(panel, nullptr);
    const QPoint bellCorner = bell->mapTo(window.get(), QPoint(bell->width(), bell->height()));
    EXPECT_EQ(panel->width(), std::min(int(0.85 * c.window.width()), 400));
    EXPECT_LE(panel->height(), int(0.6 * c.window.height()));
    // QRect's right() is the last pixel inside the rectangle, hence the one added to get the edge.
    EXPECT_EQ(panel->geometry().right() + 1, bellCorner.x());
    // Together with the next check this lets the panel start level with the bell's lower edge or
    // up to 8 pixels below it.
    EXPECT_GT(panel->y(), bellCorner.y() - 1);
    EXPECT_LE(panel->y(), bellCorner.y() + 8);
  }
}

TEST_F(BellTest, DismissingTheLastRowShowsTheEmptyStateAndKeepsThePanel) {
  hold({announcement("only", minutesAgo(2))});
  openBell();
  bell->toggle();
  ASSERT_EQ(rowIds(), QStringList{"only"});
  testing::tap(findByKey(bell->panel(), "announcement_dismiss"));
  testing::flushEvents();
  EXPECT_EQ(prefs->dismissedAnnouncementIds(), QStringList{"only"});
  // Checked by itself, because an empty list of rows would also come from a closed panel.
  ASSERT_NE(bell->panel(), nullptr);
  EXPECT_TRUE(rowIds().isEmpty());
  auto* text = findByKey<QLabel>(bell->panel(), "announcements_empty_text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "No announcements");
}

TEST_F(BellTest, AVersionBoundHidesUntilTheVersionIsInRange) {
  hold({announcement("v", minutesAgo(2), false, QString("1.0.0"))});
  // With no version known, an entry that carries a bound is held back; setting the version later
  // must count again without the list being fetched anew.
  openBell("");
  EXPECT_EQ(bell->unseenCount(), 0);
  bell->setAppVersion("1.2.0");
  EXPECT_EQ(badgeText(), "1");
}

TEST_F(BellTest, ATapWhileClosingDoesNotReopenAndNoInputWhileMoving) {
  // Animations have to take real time here, since the test looks at the panel in the middle of
  // opening and closing.
  anim::setDurationFactor(1);
  hold(many(2));
  openBell();
  testing::tap(bell);
  ASSERT_NE(bell->panel(), nullptr);
  EXPECT_FALSE(bell->settled());
  // While it moves, the panel lets mouse events through, so a tap meant for something else cannot
  // hit a row on its way past.
  EXPECT_TRUE(bell->panel()->testAttribute(Qt::WA_TransparentForMouseEvents));
  ASSERT_TRUE(testing::waitUntil([&] { return bell->settled(); }));
  EXPECT_FALSE(bell->panel()->testAttribute(Qt::WA_TransparentForMouseEvents));

  testing::tap(bell);  // closes
  EXPECT_FALSE(bell->settled());
  ASSERT_NE(bell->panel(), nullptr);
  // Taps during closing are dropped, not remembered: the wait below ends only when the panel is
  // gone, and the overlay must then have no popup.
  testing::tap(bell);  // still closing: no reopening
  ASSERT_TRUE(testing::waitUntil([&] { return bell->panel() == nullptr; }));
  testing::flushEvents();
  EXPECT_EQ(OverlayHost::of(window.get())->popup(), nullptr);

  testing::tap(bell);  // gone: opens again
  EXPECT_NE(bell->panel(), nullptr);
}

TEST_F(BellTest, AnOutsideTapClosesThePanel) {
  hold(many(2));
  openBell();
  bell->toggle();
  // The panel is at most 400 wide and hangs at the right of a window 900 wide, so this point near
  // the left edge is outside it.
  testing::tapAt(window.get(), QPoint(20, 600));
  testing::flushEvents();
  EXPECT_EQ(bell->panel(), nullptr);
}

TEST_F(BellTest, DisposeRemovesThePanelAtOnce) {
  anim::setDurationFactor(1);
  hold(many(2));
  openBell();
  bell->toggle();
  // The guarded pointer turns null when the panel is destroyed, which shows that the bell's
  // destructor removes it on the spot, even in mid-animation, and not in a later event.
  QPointer<QWidget> panel = bell->panel();
  ASSERT_TRUE(panel);
  // The fixture's own pointer dangles from here on, so the checks go through the panel and the
  // overlay host.
  delete bell;
  EXPECT_FALSE(panel);
  EXPECT_EQ(OverlayHost::of(window.get())->popup(), nullptr);
}

TEST_F(BellTest, Screenshots) {
  Announcement first = announcement("a", minutesAgo(4));
  first.title = "Three-phase motors are here";
  first.body =
      "Wire star and delta motors, watch the line currents and see what a missing phase does "
      "to the windings. Open the component library to try them, or read the guide first.";
  Announcement second = announcement("b", minutesAgo(26 * 60));
  second.title = "Faster simulations";
  second.body = "Large boards now solve up to three times faster.";
  hold({first, second});
  testing::runSync(prefs->completeOnboarding(AccountState::authFree, QString("Sam")));
  for (double scale : {1.0, 1.25}) {
    const QString suffix = scale == 1.0 ? "100" : "125";
    // Opening the panel in the first round recorded "a" as seen. A newer entry is needed for the
    // second picture to show a badge again.
    if (scale != 1.0) {
      Announcement third = announcement("c", minutesAgo(1));
      third.title = "Maintenance tonight";
      third.body = "Sign-in may be slow between 22:00 and 23:00 UTC.";
      hold({third, first, second});
    }
    openPage({900, 820}, scale);
    testing::grabToPng(window.get(), "dashboard_bell_badge_" + suffix);
    // Looked up on the page, since the dashboard makes its own bell here.
    findByKey<AnnouncementsBell>(page, "announcements_bell")->toggle();
    testing::flushEvents();
    testing::grabToPng(window.get(), "dashboard_panel_open_" + suffix);
  }
}

}  // namespace
}  // namespace korvane
