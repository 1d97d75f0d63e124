// Product announcements: the record of one row of the backend table "announcements", the service
// that holds the list (restored from the preferences cache at start, refreshed from the backend
// at most every 5 minutes), and the pure functions with which the dashboard decides which
// announcements are admitted, visible and unseen.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <cstdint>
#include <exception>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/notifier.h"
#include "core/utc_time.h"

namespace korvane {

class BackendClient;
class Clock;
class KeyValueStore;

struct Announcement {
  QString id;
  QString title;
  QString body;
  UtcTime publishedAt;
  std::optional<QString> minAppVersion;  // none or empty: no lower bound
  std::optional<QString> maxAppVersion;  // none or empty: no upper bound
  bool isWelcome = false;                // shown only when admitted by id

  // "id", "title", "body" and "published_at" (ISO-8601) must be texts, the versions texts or
  // null, "is_welcome" a boolean or null (false); anything else throws FormatError.
  static Announcement fromJson(const nlohmann::ordered_json& json);
  // The seven keys in the order "id", "title", "body", "published_at", "min_app_version",
  // "max_app_version", "is_welcome"; absent versions as null.
  nlohmann::ordered_json toJson() const;

  bool operator==(const Announcement&) const = default;
};

using AnnouncementList = QList<Announcement>;

// The read state a fresh install (or notifications switched back on) starts from.
struct AnnouncementBootstrap {
  QStringList welcomeIds;  // each id once, in list order
  UtcTime horizon;

  bool operator==(const AnnouncementBootstrap&) const = default;
};

struct AnnouncementsServiceOptions {
  BackendClient* client = nullptr;  // none: refreshes fetch and publish nothing
  KeyValueStore* store = nullptr;   // none: no cache is read or written
  const Clock* clock = nullptr;     // none: the system's
  // Where a cache that does not decode is reported; none: the crash reporter.
  std::function<QCoro::Task<void>(std::exception_ptr error, QString stack)> reportError;
};

// The single holder of the announcement list. UI thread only.
class AnnouncementsService {
 public:
  static constexpr const char* kLogTag = "announcements";
  static constexpr const char* kTable = "announcements";
  static constexpr const char* kCacheKey = "cached_announcements";
  static constexpr std::int64_t kRefreshIntervalMs = 300'000;

  // Gives the fetched list a replacement, or none to keep it.
  using Transform = std::function<QCoro::Task<std::optional<AnnouncementList>>(AnnouncementList)>;

  static AnnouncementsService& instance();

  // Sets the collaborators; the application start does it once, before hydrate(). They must
  // outlive every refresh started while they are set.
  void configure(AnnouncementsServiceOptions options);

  // The list, newest first as fetched; empty at first. The bell and the panel follow it.
  ValueNotifier<AnnouncementList>& announcements() { return announcements_; }

  // Publishes the cached list. An entry that does not decode publishes nothing and is reported.
  QCoro::Task<void> hydrate();

  // Fetches, transforms, caches and publishes the list, unless an attempt began less than 300 s
  // ago and force is false. The attempt counts from its start, failed or not, so a call made while
  // one is still fetching returns at once. Never fails: a failure changes neither the cache nor
  // the list (unless the cache write itself had completed).
  QCoro::Task<void> maybeRefresh(Transform transform, bool force);

  // Test-only: what a new process has (no collaborators, an empty list, no attempt yet). A refresh
  // still running drops its result.
  void resetForTests();

 private:
  AnnouncementsService() = default;

  QCoro::Task<AnnouncementList> fetch();
  QCoro::Task<void> persist(AnnouncementList list);
  const Clock& clock() const;

  AnnouncementsServiceOptions options_;
  ValueNotifier<AnnouncementList> announcements_;
  std::optional<UtcTime> lastFetchAt_;
  std::uint64_t generation_ = 0;  // moved on by a reset, so older refreshes know they are stale
};

// Version bounds: "1.2.3.9" equals "1.2.3", "2" equals "2.0.0", "1.10.0" is above "1.9.0" and
// "1.2.3-beta" equals "1.2.0": three dotted parts count, an unreadable or missing one as 0. A
// bound that is none or empty is no bound.
bool semverGte(const QString& version, const std::optional<QString>& min);
bool semverLte(const QString& version, const std::optional<QString>& max);
bool semverInRange(const QString& version, const std::optional<QString>& min,
                   const std::optional<QString>& max);

// Dismissed: never; out of the version range: never; admitted by id: always; another welcome
// announcement: never; else published strictly after the horizon, when there is one.
bool announcementVisible(const Announcement& announcement, const QString& appVersion,
                         const QStringList& dismissedIds, const std::optional<UtcTime>& horizon,
                         const QStringList& admittedWelcomeIds);
AnnouncementList visibleAnnouncements(const AnnouncementList& list, const QString& appVersion,
                                      const QStringList& dismissedIds,
                                      const std::optional<UtcTime>& horizon,
                                      const QStringList& admittedWelcomeIds);

// The bell's badge: 0 with notifications off; else the visible announcements, only those
// published strictly after the last seen one when it is in the list.
int unseenAnnouncementCount(const AnnouncementList& list, const QString& appVersion,
                            const QStringList& dismissedIds, bool notificationsOn,
                            const std::optional<UtcTime>& horizon,
                            const std::optional<QString>& lastSeenId,
                            const QStringList& admittedWelcomeIds);

// Keeps, in order, the admitted ids and (every one without cut-off) those published strictly
// after the cut-off.
AnnouncementList admissionFilter(const AnnouncementList& list, const std::optional<UtcTime>& cutoff,
                                 const QStringList& admittedIds);

// None for an empty list; else the welcome ids and, as horizon, the time of the first
// non-welcome announcement (of the first one when all are welcome). The result depends on the
// list alone.
std::optional<AnnouncementBootstrap> announcementBootstrap(
    const AnnouncementList& list, const std::optional<QString>& lastSeenId);

std::optional<UtcTime> newestPublishedAt(const AnnouncementList& list);

// The last seen id once notifications are switched back on: the newest announcement (the
// earliest in list order among equal times) when there is no last seen id or it is newer than
// the last seen one; else the id passed in.
std::optional<QString> reEnableLastSeenId(const AnnouncementList& list,
                                          const std::optional<QString>& lastSeenId);

namespace announcements {

// The age of a panel row: "just now" (also for a future time), "5m ago", "23h ago", "6d ago",
// else the English month abbreviation and day of the time in the zone ("Mar 5"); whole units,
// truncated. Not the shell's relativeTime, which writes "Just now" and the locale's names.
QString relativeTime(UtcTime time, const Clock& clock,
                     const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace announcements

}  // namespace korvane
