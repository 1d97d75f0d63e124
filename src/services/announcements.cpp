/*
 * Decodes announcement records strictly, holds the current list and answers questions about it
 * with functions that keep no state. At start hydrate() turns the cached texts into the list;
 * later maybeRefresh() runs the fetch, the optional transform, the cache write and the publication
 * in that order, so a refreshed list is seen only after its cache write has finished. Both paths
 * decode through fromJson(), and one bad record rejects the whole list. generation_ ties a running
 * refresh to the state it began with.
 */
#include "services/announcements.h"

#include <QDateTime>
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "core/log.h"
#include "core/recent_age.h"
#include "engine/clock.h"
#include "engine/errors.h"
#include "engine/models/json_nesting.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/loggable_error.h"
#include "platform/key_value_store.h"
#include "services/crash_reporter.h"
#include "services/update_checker.h"

namespace korvane {

namespace {

using Json = nlohmann::ordered_json;

// The key goes into the message, so a failed decode names its field. Because this does not return,
// callers may use their iterator or optional straight after the check.
[[noreturn]] void refuse(const char* key, const char* expected) {
  throw FormatError(std::string("Announcement: \"") + key + "\" must be " + expected);
}

// Missing, null and non-string values are refused alike; an empty text passes.
QString requiredText(const Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) refuse(key, "a text");
  return QString::fromStdString(it->get<std::string>());
}

// An absent key and an explicit null both give none. An empty text stays a present value, which
// isBound() later treats as no bound.
std::optional<QString> optionalText(const Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) refuse(key, "a text or null");
  return QString::fromStdString(it->get<std::string>());
}

Json textOrNull(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json(nullptr);
}

// Only the first three dotted parts of a version take part in a comparison.
int semverCmp(const QString& a, const QString& b) {
  return compareVersionDotted(a.section(u'.', 0, 2), b.section(u'.', 0, 2));
}

bool isBound(const std::optional<QString>& bound) { return bound && !bound->isEmpty(); }

// The result points into the list passed in, so it is good only while that list lives unchanged.
// Of duplicate ids the first wins.
const Announcement* findById(const AnnouncementList& list, const QString& id) {
  for (const Announcement& a : list) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

// The element with the latest time; of equal times the earliest in list order.
const Announcement* newest(const AnnouncementList& list) {
  // Stays null for an empty list, which both callers test before use.
  const Announcement* best = nullptr;
  for (const Announcement& a : list) {
    if (!best || a.publishedAt > best->publishedAt) best = &a;
  }
  return best;
}

// Gives the same task type as the reportError option, so hydrate() can choose between the two in
// one expression.
QCoro::Task<void> reportToCrashReporter(std::exception_ptr error, QString stack) {
  auto report = CrashReporter::instance().recordError(std::move(error), std::move(stack));
  co_await std::move(report);
}

}  // namespace

// ---- Announcement

Announcement Announcement::fromJson(const Json& json) {
  // Without this test find() on an array or a number would give end(), and the message would blame
  // a missing id.
  if (!json.is_object()) throw FormatError("Announcement: not a JSON object");
  Announcement a;
  a.id = requiredText(json, "id");
  a.title = requiredText(json, "title");
  a.body = requiredText(json, "body");
  const auto published = UtcTime::parse(requiredText(json, "published_at"));
  if (!published) refuse("published_at", "an ISO-8601 date-time");
  a.publishedAt = *published;
  a.minAppVersion = optionalText(json, "min_app_version");
  a.maxAppVersion = optionalText(json, "max_app_version");
  const auto welcome = json.find("is_welcome");
  // Absent or null leaves the default of false; a number such as 1 is refused, not converted.
  if (welcome != json.end() && !welcome->is_null()) {
    if (!welcome->is_boolean()) refuse("is_welcome", "a boolean or null");
    a.isWelcome = welcome->get<bool>();
  }
  return a;
}

// Writes the keys that fromJson() reads, because persist() stores this form and hydrate() decodes
// it again. A null version comes back as none.
Json Announcement::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["title"] = title.toStdString();
  json["body"] = body.toStdString();
  json["published_at"] = publishedAt.toIsoString().toStdString();
  json["min_app_version"] = textOrNull(minAppVersion);
  json["max_app_version"] = textOrNull(maxAppVersion);
  json["is_welcome"] = isWelcome;
  return json;
}

// ---- AnnouncementsService

AnnouncementsService& AnnouncementsService::instance() {
  static AnnouncementsService service;
  return service;
}

// Replaces all options together: a collaborator left out of the argument becomes unset.
void AnnouncementsService::configure(AnnouncementsServiceOptions options) {
  options_ = std::move(options);
}

void AnnouncementsService::resetForTests() {
  options_ = {};
  announcements_.setValue({});
  lastFetchAt_.reset();
  // A suspended refresh compares its own copy with this number. One already writing the cache
  // finishes that write but does not publish.
  ++generation_;
}

const Clock& AnnouncementsService::clock() const {
  // Static, so the returned reference stays valid after the call when no clock is configured.
  static const SystemClock systemClock;
  return options_.clock ? *options_.clock : systemClock;
}

QCoro::Task<void> AnnouncementsService::hydrate() {
  if (!options_.store) co_return;
  const QStringList cached = options_.store->readTextList(QString::fromLatin1(kCacheKey));
  if (cached.isEmpty()) co_return;
  // Filled aside and published only when complete: with three texts and a broken second one, the
  // first is not shown either.
  AnnouncementList list;
  // Carried out of the handler because co_await is not allowed inside a catch block, and the
  // report below has to be awaited.
  std::exception_ptr failure;
  try {
    for (const QString& text : cached) {
      list.append(Announcement::fromJson(parseOutsideJson<Json>(text.toStdString(), true)));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    announcements_.setValue(std::move(list));
    co_return;
  }
  logLine(kLogTag,
          QStringLiteral("The cached announcements do not decode: ") + loggableError(failure));
  auto report = options_.reportError ? options_.reportError(failure, QString())
                                     : reportToCrashReporter(failure, QString());
  co_await std::move(report);
}

QCoro::Task<void> AnnouncementsService::maybeRefresh(Transform transform, bool force) {
  if (!options_.client) co_return;
  const UtcTime now = UtcTime::now(clock());
  // micros() counts microseconds and the interval milliseconds, hence the factor: 300,000 ms are
  // 300,000,000 µs. At exactly that distance the refresh goes ahead.
  if (!force && lastFetchAt_ && now.micros() - lastFetchAt_->micros() < kRefreshIntervalMs * 1000) {
    co_return;
  }
  // Set before the first wait: a second unforced call while this one fetches returns at once.
  lastFetchAt_ = now;
  // Copied before the first wait, so the comparisons below reveal a reset that came during any
  // wait in between.
  const std::uint64_t generation = generation_;
  try {
    auto fetching = fetch();
    AnnouncementList list = co_await std::move(fetching);
    if (transform) {
      // The transform receives a copy, so the fetched list is still whole when it answers none.
      auto transforming = transform(list);
      std::optional<AnnouncementList> replacement = co_await std::move(transforming);
      if (replacement) list = std::move(*replacement);
    }
    // Tested before the write, or a stale refresh would fill the cache after a reset.
    if (generation != generation_) co_return;
    auto persisting = persist(list);
    co_await std::move(persisting);
    // Tested again, since a reset can also come while the write is suspended.
    if (generation != generation_) co_return;
    announcements_.setValue(std::move(list));
  } catch (...) {
    // Errors from the fetch, the transform and the cache write all end here.
    logLine(kLogTag, QStringLiteral("Refresh failed: ") + loggableError(std::current_exception()));
  }
}

QCoro::Task<AnnouncementList> AnnouncementsService::fetch() {
  // Nothing sorts the list later. Unless the transform changes it, this order is what
  // announcementBootstrap() meets when it takes the first non-welcome entry.
  auto selecting = options_.client->from(QString::fromLatin1(kTable))
                       .order(QStringLiteral("published_at"), SortOrder{})
                       .select(QStringLiteral("*"));
  const BackendJson rows = co_await std::move(selecting);
  AnnouncementList list;
  // A row that does not decode throws out of the loop, and maybeRefresh() then drops the whole
  // fetch.
  for (const BackendJson& row : rows) list.append(Announcement::fromJson(row));
  co_return list;
}

// Stores one JSON text per announcement, the form hydrate() reads entry by entry. Without a store
// it completes at once and the refresh still publishes.
QCoro::Task<void> AnnouncementsService::persist(AnnouncementList list) {
  if (!options_.store) co_return;
  QStringList texts;
  for (const Announcement& a : list) texts.append(QString::fromStdString(a.toJson().dump()));
  auto writing = options_.store->writeTextList(QString::fromLatin1(kCacheKey), std::move(texts));
  co_await std::move(writing);
}

// ---- The dashboard's pure functions

bool semverGte(const QString& version, const std::optional<QString>& min) {
  return !isBound(min) || semverCmp(version, *min) >= 0;
}

bool semverLte(const QString& version, const std::optional<QString>& max) {
  return !isBound(max) || semverCmp(version, *max) <= 0;
}

bool semverInRange(const QString& version, const std::optional<QString>& min,
                   const std::optional<QString>& max) {
  return semverGte(version, min) && semverLte(version, max);
}

// The order of the tests is the rule: dismissal and the version range beat admission, and
// admission beats the horizon, so an admitted id older than the horizon is still shown.
bool announcementVisible(const Announcement& announcement, const QString& appVersion,
                         const QStringList& dismissedIds, const std::optional<UtcTime>& horizon,
                         const QStringList& admittedWelcomeIds) {
  if (dismissedIds.contains(announcement.id)) return false;
  if (!semverInRange(appVersion, announcement.minAppVersion, announcement.maxAppVersion)) {
    return false;
  }
  if (admittedWelcomeIds.contains(announcement.id)) return true;
  if (announcement.isWelcome) return false;
  // Strictly later, so the announcement whose own time became the horizon stays hidden.
  if (horizon) return announcement.publishedAt > *horizon;
  return true;
}

AnnouncementList visibleAnnouncements(const AnnouncementList& list, const QString& appVersion,
                                      const QStringList& dismissedIds,
                                      const std::optional<UtcTime>& horizon,
                                      const QStringList& admittedWelcomeIds) {
  AnnouncementList visible;
  for (const Announcement& a : list) {
    if (announcementVisible(a, appVersion, dismissedIds, horizon, admittedWelcomeIds)) {
      visible.append(a);
    }
  }
  return visible;
}

int unseenAnnouncementCount(const AnnouncementList& list, const QString& appVersion,
                            const QStringList& dismissedIds, bool notificationsOn,
                            const std::optional<UtcTime>& horizon,
                            const std::optional<QString>& lastSeenId,
                            const QStringList& admittedWelcomeIds) {
  if (!notificationsOn) return 0;
  const AnnouncementList visible =
      visibleAnnouncements(list, appVersion, dismissedIds, horizon, admittedWelcomeIds);
  // Looked up in the full list, not the visible one, so a last seen announcement that was
  // dismissed since still supplies its time.
  const Announcement* lastSeen = lastSeenId ? findById(list, *lastSeenId) : nullptr;
  // An id no longer in the list gives no time to compare with, so everything visible counts.
  if (!lastSeen) return static_cast<int>(visible.size());
  int count = 0;
  for (const Announcement& a : visible) {
    // With visible times 10:00, 11:00 and 12:00 and the last seen at 11:00, the count is 1.
    if (a.publishedAt > lastSeen->publishedAt) ++count;
  }
  return count;
}

AnnouncementList admissionFilter(const AnnouncementList& list, const std::optional<UtcTime>& cutoff,
                                 const QStringList& admittedIds) {
  AnnouncementList kept;
  for (const Announcement& a : list) {
    // With a cut-off at noon, an entry published exactly at noon is dropped unless its id is
    // admitted.
    if (admittedIds.contains(a.id) || !cutoff || a.publishedAt > *cutoff) kept.append(a);
  }
  return kept;
}

std::optional<AnnouncementBootstrap> announcementBootstrap(
    const AnnouncementList& list, [[maybe_unused]] const std::optional<QString>& lastSeenId) {
  if (list.isEmpty()) return std::nullopt;
  AnnouncementBootstrap bootstrap;
  const Announcement* source = nullptr;
  for (const Announcement& a : list) {
    if (a.isWelcome) {
      if (!bootstrap.welcomeIds.contains(a.id)) bootstrap.welcomeIds.append(a.id);
    } else if (!source) {
      source = &a;
    }
  }
  // In a newest-first list this is the newest ordinary announcement, so as horizon it hides the
  // ordinary ones already there and lets later ones through. first() may be called because an
  // empty list returned above.
  bootstrap.horizon = (source ? *source : list.first()).publishedAt;
  return bootstrap;
}

// Goes by the times, not by position, so it holds for a list in any order.
std::optional<UtcTime> newestPublishedAt(const AnnouncementList& list) {
  const Announcement* latest = newest(list);
  if (!latest) return std::nullopt;
  return latest->publishedAt;
}

std::optional<QString> reEnableLastSeenId(const AnnouncementList& list,
                                          const std::optional<QString>& lastSeenId) {
  const Announcement* latest = newest(list);
  // With an empty list there is nothing to move to, so the id passed in is kept, even when it is
  // none.
  if (!latest) return lastSeenId;
  if (!lastSeenId) return latest->id;
  const Announcement* lastSeen = findById(list, *lastSeenId);
  // An id missing from the list, or an equal time, leaves the mark where it was.
  if (lastSeen && latest->publishedAt > lastSeen->publishedAt) return latest->id;
  return lastSeenId;
}

namespace announcements {

QString relativeTime(UtcTime time, const Clock& clock, const QTimeZone& zone) {
  // English whatever the locale: the panel's texts are English.
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::int64_t age = UtcTime::now(clock).micros() - time.micros();
  if (auto recent = recentAgeText(age, QStringLiteral("just now"))) return *recent;
  // Converted before the date is taken, because the day can differ: 23:30 UTC on 4 March is
  // already 5 March in a zone two hours ahead.
  const QDate date = time.toDateTime().toTimeZone(zone).date();
  // QDate counts months from 1 and the array from 0: March is month 3 and index 2.
  return QString::fromLatin1(kMonths[date.month() - 1]) + u' ' + QString::number(date.day());
}

}  // namespace announcements

}  // namespace korvane
