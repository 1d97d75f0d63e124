// Which fetched announcements the dashboard publishes, and which read state the first fetches
// record: the new announcements after the recorded cut-off, or, while no read state is known
// (a fresh install, notifications switched back on), the bootstrap of that state.
#pragma once

#include <QStringList>
#include <optional>
#include <variant>

#include "core/utc_time.h"
#include "services/announcements.h"

namespace korvane {

class AppPrefsNotifier;

// The read state the admission looks at.
struct AdmissionPrefs {
  std::optional<QString> lastSeenId;
  std::optional<UtcTime> horizonAt;
  std::optional<UtcTime> cutoffAt;
  bool pendingBootstrap = false;
  bool welcomeIdsKnown = false;

  static AdmissionPrefs of(const AppPrefsNotifier& prefs);
};

// Notifications switched back on after welcome ids were recorded.
struct ReEnableRecord {
  UtcTime cutoffAt;
  std::optional<QString> lastSeenId;

  bool operator==(const ReEnableRecord&) const = default;
};

// The first bootstrap of this installation.
struct FreshInstallRecord {
  UtcTime cutoffAt;
  UtcTime horizonAt;
  QStringList welcomeIds;

  bool operator==(const FreshInstallRecord&) const = default;
};

struct Admission {
  std::optional<AnnouncementList> publish;  // none: the fetched list as it is
  std::variant<std::monostate, ReEnableRecord, FreshInstallRecord> record;
};

// `heldIds`: the ids of the list published before this fetch.
Admission admitAnnouncements(const AnnouncementList& fetched, const QStringList& heldIds,
                             const AdmissionPrefs& prefs);

// The service's transform over admitAnnouncements: the held ids and the read state as they are
// when the fetch arrives, the record written (awaited) before the list is published. `prefs`
// must outlive every refresh it is given to.
AnnouncementsService::Transform admissionTransform(AppPrefsNotifier& prefs);

}  // namespace korvane
