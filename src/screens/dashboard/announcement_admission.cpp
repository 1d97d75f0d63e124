/*
 * Works out what a fetch publishes and which read state it leaves behind. admitAnnouncements makes
 * the decision and writes nothing itself; admit gives it the held ids and the current preferences,
 * writes the record it returns, and then hands the list on. admissionTransform wraps that
 * coroutine in the form the announcements service takes.
 */
#include "screens/dashboard/announcement_admission.h"

#include "ui/prefs/prefs.h"

namespace korvane {

AdmissionPrefs AdmissionPrefs::of(const AppPrefsNotifier& prefs) {
  return {.lastSeenId = prefs.lastSeenAnnouncementId(),
          .horizonAt = prefs.announcementsHorizonAt(),
          .cutoffAt = prefs.announcementsAdmissionCutoffAt(),
          .pendingBootstrap = prefs.pendingAnnouncementsBootstrap(),
          .welcomeIdsKnown = prefs.bootstrapWelcomeIdsKnown()};
}

Admission admitAnnouncements(const AnnouncementList& fetched, const QStringList& heldIds,
                             const AdmissionPrefs& prefs) {
  // The steady state needs both a last-seen id and a horizon; with either missing, or a bootstrap
  // still pending, the fetch takes the bootstrap path below.
  if (prefs.lastSeenId && prefs.horizonAt && !prefs.pendingBootstrap) {
    return {.publish = admissionFilter(fetched, prefs.cutoffAt, heldIds), .record = {}};
  }
  const auto bootstrap = announcementBootstrap(fetched, prefs.lastSeenId);
  // Without a bootstrap both fields stay empty: the fetched list goes out as it is and nothing is
  // recorded.
  if (!bootstrap) return {};
  // A bootstrap exists only for a non-empty list, which has a newest entry.
  const UtcTime newest = *newestPublishedAt(fetched);
  if (prefs.welcomeIdsKnown) {
    // Only what was held before: what appeared while notifications were off stays out.
    AnnouncementList filtered = admissionFilter(fetched, newest, heldIds);
    // Has to read the filtered list before the next line moves it away.
    auto lastSeen = reEnableLastSeenId(filtered, prefs.lastSeenId);
    return {.publish = std::move(filtered), .record = ReEnableRecord{newest, std::move(lastSeen)}};
  }
  return {.publish = std::nullopt,
          .record = FreshInstallRecord{newest, bootstrap->horizon, bootstrap->welcomeIds}};
}

namespace {

QStringList heldIds() {
  QStringList ids;
  for (const auto& a : AnnouncementsService::instance().announcements().value()) ids << a.id;
  return ids;
}

// Parameters by value: the coroutine outlives the call.
QCoro::Task<std::optional<AnnouncementList>> admit(AppPrefsNotifier* prefs,
                                                   AnnouncementList fetched) {
  // Taken before the first co_await, so the held ids and the preferences belong to the same
  // moment.
  Admission admission = admitAnnouncements(fetched, heldIds(), AdmissionPrefs::of(*prefs));
  if (const auto* reEnable = std::get_if<ReEnableRecord>(&admission.record)) {
    co_await prefs->applyReEnableBootstrap(reEnable->cutoffAt, reEnable->lastSeenId);
  } else if (const auto* fresh = std::get_if<FreshInstallRecord>(&admission.record)) {
    co_await prefs->applyFreshInstallBootstrap(fresh->cutoffAt, fresh->horizonAt,
                                               fresh->welcomeIds);
  }
  co_return std::move(admission.publish);
}

}  // namespace

AnnouncementsService::Transform admissionTransform(AppPrefsNotifier& prefs) {
  return [prefs = &prefs](AnnouncementList fetched) { return admit(prefs, std::move(fetched)); };
}

}  // namespace korvane
