// The announcements cache as the service restores it: one JSON text per line (the store's text
// list). Every entry decodes or the whole cache fails with a parse error or FormatError; a
// decoded list survives its own encoding, and the dashboard's functions take any list.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/clock.h"
#include "engine/errors.h"
#include "fuzz_support.h"
#include "services/announcements.h"

namespace korvane {
namespace {

class FixedClock final : public Clock {
 public:
  std::int64_t nowMs() const override { return 1'700'000'000'000; }
  TimeOfDay localTimeOfDay() const override { return {}; }
};

}  // namespace
}  // namespace korvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  using Json = nlohmann::ordered_json;
  const QStringList cached = QString::fromUtf8(fuzz::bytes(data, size)).split(u'\n');
  AnnouncementList list;
  try {
    for (const QString& text : cached) {
      list.append(Announcement::fromJson(Json::parse(text.toStdString())));
    }
  } catch (const Json::exception&) {
    return 0;
  } catch (const FormatError&) {
    return 0;
  }
  for (const Announcement& a : list) {
    FUZZ_CHECK(Announcement::fromJson(Json::parse(a.toJson().dump())) == a);
  }
  const QString version = list.isEmpty() ? QString() : list.first().title;
  const QStringList ids = list.isEmpty() ? QStringList() : QStringList{list.last().id};
  const auto horizon = newestPublishedAt(list);
  const auto visible = visibleAnnouncements(list, version, ids, horizon, ids);
  FUZZ_CHECK(visible.size() <= list.size());
  const int unseen = unseenAnnouncementCount(
      list, version, {}, true, horizon,
      ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.first()), ids);
  FUZZ_CHECK(unseen >= 0 && unseen <= list.size());
  FUZZ_CHECK(admissionFilter(list, horizon, ids).size() <= list.size());
  const auto bootstrap = announcementBootstrap(list, std::nullopt);
  FUZZ_CHECK(bootstrap.has_value() == !list.isEmpty());
  reEnableLastSeenId(list, std::nullopt);
  const FixedClock clock;
  for (const Announcement& a : list) {
    FUZZ_CHECK(!announcements::relativeTime(a.publishedAt, clock, QTimeZone::utc()).isEmpty());
    semverInRange(a.title, a.minAppVersion, a.maxAppVersion);
  }
  return 0;
}
