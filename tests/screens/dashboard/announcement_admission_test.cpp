// The admission of a fetched list: steady state, fresh install, notifications switched back on,
// and the transform that records the bootstrap in the preferences before the list is published.
#include "screens/dashboard/announcement_admission.h"

#include <gtest/gtest.h>

#include "dashboard_fixture.h"

namespace korvane {
namespace {

using testing::announcement;
using testing::DashboardTest;
using testing::minutesAgo;
using testing::runSync;

// Keeps the order of the list, so comparing the ids also checks the sorting.
QStringList idsOf(const AnnouncementList& list) {
  QStringList ids;
  for (const auto& a : list) ids << a.id;
  return ids;
}

// Rising times, from t1 as the oldest to t4 as the newest; the fetched lists below run the other
// way, newest first.
const UtcTime t1 = minutesAgo(40), t2 = minutesAgo(30), t3 = minutesAgo(20), t4 = minutesAgo(10);

// The cut-off is t2. "d" and "c" are later and pass, "b" falls exactly on it and is left out, so
// the comparison is strict, and "a" is older but stays because it is already held. Nothing needs
// recording in this state.
TEST(AnnouncementAdmission, SteadyStateKeepsHeldAndNewerThanTheCutoff) {
  const AnnouncementList fetched = {announcement("d", t4), announcement("c", t3),
                                    announcement("b", t2), announcement("a", t1)};
  AdmissionPrefs prefs{.lastSeenId = QString("a"), .horizonAt = t1, .cutoffAt = t2};
  Admission admission = admitAnnouncements(fetched, {"a"}, prefs);
  ASSERT_TRUE(admission.publish);
  EXPECT_EQ(idsOf(*admission.publish), (QStringList{"d", "c", "a"}));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(admission.record));

  prefs.cutoffAt.reset();  // no cut-off: everything passes
  EXPECT_EQ(idsOf(*admitAnnouncements(fetched, {}, prefs).publish),
            (QStringList{"d", "c", "b", "a"}));
}

// Any one gap in the read state is enough to start over. Nothing is published by the admission
// itself; it asks for a record with t3, the newest time, as cut-off, t2 as horizon and the id of
// the entry flagged as a welcome.
TEST(AnnouncementAdmission, BootstrapWhenAnyOfTheReadStateIsMissingOrPending) {
  const AnnouncementList fetched = {announcement("w", t3, true), announcement("a", t2)};
  const AdmissionPrefs cases[] = {
      {},                            // fresh install
      {.lastSeenId = QString("a")},  // no horizon
      {.horizonAt = t1},             // never opened
      {.lastSeenId = QString("a"), .horizonAt = t1, .pendingBootstrap = true},
  };
  for (const AdmissionPrefs& prefs : cases) {
    const Admission admission = admitAnnouncements(fetched, {}, prefs);
    EXPECT_FALSE(admission.publish);
    EXPECT_EQ(std::get<FreshInstallRecord>(admission.record),
              (FreshInstallRecord{t3, t2, QStringList{"w"}}));
  }
}

// The recorded cut-off is t4, the time of "c", although "c" is not shown. Since only entries later
// than the cut-off pass in the steady state, "c" stays out of later fetches too.
TEST(AnnouncementAdmission, ReEnableKeepsOnlyHeldAnnouncementsAndPicksTheLastSeen) {
  // "c" arrived while notifications were off and was never held: it stays out.
  const AnnouncementList fetched = {announcement("c", t4), announcement("b", t3),
                                    announcement("a", t2)};
  struct Case {
    std::optional<QString> lastSeen;
    std::optional<QString> recorded;
  };
  const Case cases[] = {
      {std::nullopt, QString("b")},    // none stored: the newest held
      {QString("a"), QString("b")},    // an older one stored: the newest held
      {QString("b"), QString("b")},    // already the newest
      {QString("zz"), QString("zz")},  // not among them: kept
  };
  for (const Case& c : cases) {
    const AdmissionPrefs prefs{.lastSeenId = c.lastSeen,
                               .horizonAt = t1,
                               .pendingBootstrap = true,
                               .welcomeIdsKnown = true};
    const Admission admission = admitAnnouncements(fetched, {"a", "b"}, prefs);
    ASSERT_TRUE(admission.publish);
    EXPECT_EQ(idsOf(*admission.publish), (QStringList{"b", "a"}));
    EXPECT_EQ(std::get<ReEnableRecord>(admission.record), (ReEnableRecord{t4, c.recorded}));
  }
}

// Runs the admission against the fixture's real preferences and store, where the tests above only
// look at the record it returns.
class AdmissionTransform : public DashboardTest {};

TEST_F(AdmissionTransform, FreshInstallRecordsTheBootstrapAndPublishesTheFetchedList) {
  const AnnouncementList fetched = {announcement("w", t3, true), announcement("a", t2)};
  // An empty result tells the caller to publish the fetched list as it is. The preferences are
  // already written when the call ends, so they are in place before the list appears.
  const auto result = runSync(admissionTransform(*prefs)(fetched));
  EXPECT_FALSE(result);
  EXPECT_EQ(prefs->announcementsAdmissionCutoffAt(), t3);
  EXPECT_EQ(prefs->announcementsHorizonAt(), t2);
  EXPECT_EQ(prefs->bootstrapWelcomeIds(), QStringList{"w"});
  EXPECT_TRUE(prefs->bootstrapWelcomeIdsKnown());
  // The last seen id is left unset, so the bell can count these first entries as unseen.
  EXPECT_FALSE(prefs->lastSeenAnnouncementId());
}

// With no entries there are no times to record. The horizon stays unset, so the next fetch that
// brings something is still handled as a fresh install.
TEST_F(AdmissionTransform, AnEmptyFetchRecordsNothing) {
  // Compared with a starting count, because setting up the fixture may already have written to the
  // store.
  const int writes = store.writeCount;
  EXPECT_FALSE(runSync(admissionTransform(*prefs)({})));
  EXPECT_EQ(store.writeCount, writes);
  EXPECT_FALSE(prefs->announcementsHorizonAt());
  EXPECT_FALSE(prefs->bootstrapWelcomeIdsKnown());
}

// The order of the setup matters: the bootstrap makes the welcome ids known, and switching
// notifications off and on then marks a new one as pending. Without the first step this would take
// the fresh-install way.
TEST_F(AdmissionTransform, PendingBootstrapWithKnownWelcomeIdsReEnables) {
  runSync(prefs->applyFreshInstallBootstrap(t2, t1, {"w"}));
  runSync(prefs->setProductUpdatesNotifications(false));
  runSync(prefs->setProductUpdatesNotifications(true));
  ASSERT_TRUE(prefs->pendingAnnouncementsBootstrap());
  hold({announcement("a", t2)});  // what the service holds when the fetch arrives

  const auto result =
      runSync(admissionTransform(*prefs)({announcement("b", t4), announcement("a", t2)}));
  ASSERT_TRUE(result);
  EXPECT_EQ(idsOf(*result), QStringList{"a"});
  // No last seen id was stored, so the newest held entry is taken. "b" was fetched but never held;
  // it only supplies the cut-off t4.
  EXPECT_EQ(prefs->lastSeenAnnouncementId(), QString("a"));
  EXPECT_EQ(prefs->announcementsAdmissionCutoffAt(), t4);
  // The mark must be cleared, or the next fetch would again drop everything that is not held.
  EXPECT_FALSE(prefs->pendingAnnouncementsBootstrap());
}

}  // namespace
}  // namespace korvane
