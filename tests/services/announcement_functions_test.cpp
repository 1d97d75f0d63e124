// The announcement record's JSON form and the dashboard's pure functions, as tables.
#include <gtest/gtest.h>

#include <QLocale>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "services/announcements.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

using Json = nlohmann::ordered_json;
using std::nullopt;

// The parse result is unwrapped without a check, so every literal passed in must be a valid ISO
// time.
UtcTime at(const char* iso) { return UtcTime::parse(QString::fromLatin1(iso)).value(); }

// The defaults describe the plainest announcement: not a welcome and open to every app version. A
// test then spells out only the property it is about. Title and body are filler, so cases are told
// apart by id, time, bounds and the welcome flag.
Announcement item(const char* id, const char* publishedAt, bool welcome = false,
                  std::optional<QString> min = nullopt, std::optional<QString> max = nullopt) {
  // Aggregate initialisation goes by position: both bounds come before the welcome flag here,
  // although the helper takes the flag first. Reordering the record's fields would break this
  // line.
  return {id, QStringLiteral("Title ") + id, "Body", at(publishedAt), min, max, welcome};
}

// Reducing a list to its ids lets one comparison check both membership and order, and keeps
// failure output short.
QStringList idsOf(const AnnouncementList& list) {
  QStringList ids;
  for (const Announcement& a : list) ids.append(a.id);
  return ids;
}

// ---- JSON form

TEST(AnnouncementJsonTest, ARowDecodesAndEncodesTheSevenKeysInOrder) {
  // The input keys are deliberately shuffled, and one unknown key is added, so the output order
  // below cannot simply be copied from the input.
  const Json row = Json::parse(R"({"is_welcome":true,"max_app_version":"2.0.0",)"
                               R"("published_at":"2024-03-05T12:30:00+02:00","id":"a1",)"
                               R"("title":"New relays","body":"Line 1\nLine 2",)"
                               R"("min_app_version":"1.2.0","extra":5})");
  const Announcement a = Announcement::fromJson(row);

  EXPECT_EQ(a.id, "a1");
  EXPECT_EQ(a.title, "New relays");
  EXPECT_EQ(a.body, "Line 1\nLine 2");
  // The offset is applied, not dropped: 12:30 at +02:00 is 10:30 UTC.
  EXPECT_EQ(a.publishedAt, at("2024-03-05T10:30:00Z"));
  EXPECT_EQ(a.minAppVersion, "1.2.0");
  EXPECT_EQ(a.maxAppVersion, "2.0.0");
  EXPECT_TRUE(a.isWelcome);
  // Comparing the dumped text, rather than parsed values, is what pins the key order. It also
  // shows that the time is written in UTC with three millisecond digits and that the unknown key
  // is gone.
  EXPECT_EQ(a.toJson().dump(),
            R"({"id":"a1","title":"New relays","body":"Line 1\nLine 2",)"
            R"("published_at":"2024-03-05T10:30:00.000Z","min_app_version":"1.2.0",)"
            R"("max_app_version":"2.0.0","is_welcome":true})");
  EXPECT_EQ(Announcement::fromJson(a.toJson()), a);
}

TEST(AnnouncementJsonTest, NullOrMissingOptionalKeysGiveNoBoundsAndNoWelcome) {
  // Both spellings of "nothing given", an explicit null and an absent key, must decode to the same
  // record.
  for (const char* text :
       {R"({"id":"a","title":"t","body":"b","published_at":"2024-03-05T10:00:00Z",)"
        R"("min_app_version":null,"max_app_version":null,"is_welcome":null})",
        R"({"id":"a","title":"t","body":"b","published_at":"2024-03-05T10:00:00Z"})"}) {
    SCOPED_TRACE(text);
    const Announcement a = Announcement::fromJson(Json::parse(text));
    EXPECT_EQ(a.minAppVersion, nullopt);
    EXPECT_EQ(a.maxAppVersion, nullopt);
    EXPECT_FALSE(a.isWelcome);
    // Encoding never leaves a key out: a missing bound becomes null and a missing welcome flag
    // becomes false, whichever form was read.
    EXPECT_EQ(a.toJson().dump(),
              R"({"id":"a","title":"t","body":"b","published_at":"2024-03-05T10:00:00.000Z",)"
              R"("min_app_version":null,"max_app_version":null,"is_welcome":false})");
  }
}

TEST(AnnouncementJsonTest, AnyOtherShapeIsRefused) {
  // Starting from an encoded record means all seven keys are present and valid, so each change
  // below is the only reason for a refusal.
  const Json valid = item("a", "2024-03-05T10:00:00Z").toJson();
  // Wrong types are refused, not converted: 1 and "true" are no booleans, and 1.2 is no version
  // text. Null is allowed only for the optional keys, so it fails for id, title and published_at.
  // "2024-02-30" has the right form but names a day that does not exist.
  const std::vector<std::pair<const char*, Json>> changes = {
      {"id", 7},
      {"id", nullptr},
      {"title", nullptr},
      {"body", Json::array()},
      {"published_at", "yesterday"},
      {"published_at", "2024-02-30T10:00:00Z"},
      {"published_at", 1709632800},
      {"published_at", nullptr},
      {"min_app_version", 1.2},
      {"max_app_version", false},
      {"is_welcome", "true"},
      {"is_welcome", 1},
  };
  for (const auto& [key, value] : changes) {
    SCOPED_TRACE(std::string(key) + " = " + value.dump());
    // A fresh copy for each pass keeps an earlier bad value from causing the next refusal.
    Json row = valid;
    row[key] = value;
    EXPECT_THROW(Announcement::fromJson(row), FormatError);
  }
  // A missing required key is a separate case from a null one, which the table already covers.
  Json withoutId = valid;
  withoutId.erase("id");
  EXPECT_THROW(Announcement::fromJson(withoutId), FormatError);
  // Even a valid row is refused when wrapped in an array, because the top level must be an object.
  EXPECT_THROW(Announcement::fromJson(Json::array({valid})), FormatError);
}

// ---- Versions

TEST(AnnouncementVersionTest, RangeComparesThreeDottedParts) {
  struct Case {
    const char* version;
    std::optional<QString> min;
    std::optional<QString> max;
    bool inRange;
  };
  // Parts compare as numbers, so 1.10.0 lies above 1.2.0, although as text it would sort below.
  // Missing parts count as zero, making "1.2" equal to 1.2.0. Both bounds are inclusive.
  // "1.2.3-beta" reads as 1.2.0, which is why it fits the range 1.2.0..1.2.0 yet falls short of a
  // minimum of 1.2.1.
  const std::vector<Case> cases = {
      {"1.1.9", "1.2.0", nullopt, false},
      {"1.2", "1.2.0", nullopt, true},
      {"1.10.0", "1.2.0", nullopt, true},
      {"1.9.0", nullopt, "1.10.0", true},
      {"1.2.3.9", "1.2.3", "1.2.3", true},     // a fourth part is ignored
      {"1.2.4", nullopt, "1.2.3.9", false},    // ... in the bound too
      {"1.2.3-beta", "1.2.0", "1.2.0", true},  // "3-beta" is no number: 0
      {"1.2.3-beta", "1.2.1", nullopt, false},
      {"2", "2.0.0", "2.0.0", true},
      {"1.0.0", "", "", true},  // empty bounds are no bounds
      {"0.0.1", nullopt, nullopt, true},
      {"abc", "0.0.1", nullopt, false},  // unreadable versions are zeros
      {"abc", nullopt, "0.0.0", true},
      {"1.2.3", "1.2.4", nullopt, false},
      {"1.2.3", nullopt, "1.2.2", false},
      {"1.2.3", "1.2.3", "1.2.3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " in " + c.min.value_or("none").toStdString() + ".." +
                 c.max.value_or("none").toStdString());
    EXPECT_EQ(semverInRange(c.version, c.min, c.max), c.inRange);
    // The range check must agree with its two halves joined. This also requires each half to
    // accept a missing or empty bound as satisfied.
    EXPECT_EQ(semverGte(c.version, c.min) && semverLte(c.version, c.max), c.inRange);
  }
}

// ---- Visibility

TEST(AnnouncementVisibilityTest, TheTestsApplyInOrder) {
  // The horizon is a strict limit: an announcement published exactly at this time stays hidden,
  // and one published a second later shows.
  const auto horizon = std::optional(at("2024-03-05T10:00:00Z"));
  const Announcement welcomeOld = item("w", "2024-03-01T00:00:00Z", true);
  const Announcement welcomeNew = item("w", "2024-03-09T00:00:00Z", true);
  // With the app version 1.5.0 used in the loop, a minimum of 2.0.0 puts this one out of range
  // even when its id is admitted.
  const Announcement welcomeFor2 = item("w", "2024-03-01T00:00:00Z", true, "2.0.0");
  const Announcement before = item("n", "2024-03-04T00:00:00Z");
  const Announcement atHorizon = item("n", "2024-03-05T10:00:00Z");
  const Announcement after = item("n", "2024-03-05T10:00:01Z");
  const Announcement upTo1 = item("n", "2024-03-09T00:00:00Z", false, nullopt, "1.0.0");
  struct Case {
    const char* name;
    // This is a reference, so a row must name one of the locals above, which outlive the table. A
    // temporary built inside a row would be gone before the loop reads it.
    const Announcement& a;
    QStringList dismissed;
    std::optional<UtcTime> horizon;
    QStringList admitted;
    bool visible;
  };
  // Dismissal and version range win over admission. Admission in turn wins over the horizon, for
  // ordinary announcements as well as welcomes. A welcome that is not admitted stays hidden
  // whatever the horizon; only other announcements are then judged by time.
  const std::vector<Case> cases = {
      {"welcome not admitted, no horizon", welcomeNew, {}, nullopt, {}, false},
      {"welcome not admitted, after horizon", welcomeNew, {}, horizon, {}, false},
      {"welcome admitted, older than horizon", welcomeOld, {}, horizon, {"w"}, true},
      {"welcome admitted but dismissed", welcomeOld, {"w"}, horizon, {"w"}, false},
      {"welcome admitted but out of range", welcomeFor2, {}, horizon, {"w"}, false},
      {"admitted by id, not a welcome", before, {}, horizon, {"n"}, true},
      {"before horizon", before, {}, horizon, {}, false},
      {"at horizon", atHorizon, {}, horizon, {}, false},
      {"after horizon", after, {}, horizon, {}, true},
      {"no horizon", before, {}, nullopt, {}, true},
      {"dismissed", after, {"x", "n"}, horizon, {}, false},
      {"above the maximum version", upTo1, {}, nullopt, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(announcementVisible(c.a, "1.5.0", c.dismissed, c.horizon, c.admitted), c.visible);
  }
}

TEST(AnnouncementVisibilityTest, VisibleAnnouncementsKeepTheListOrder) {
  const AnnouncementList list = {
      item("c", "2024-03-03T00:00:00Z"), item("w", "2024-03-02T00:00:00Z", true),
      item("a", "2024-03-04T00:00:00Z"), item("b", "2024-03-01T00:00:00Z")};
  // "b" is dismissed and the welcome "w" is not admitted. "c" stays ahead of the later "a", so the
  // result is filtered but not sorted by time.
  EXPECT_EQ(idsOf(visibleAnnouncements(list, "1.0.0", {"b"}, nullopt, {})),
            QStringList({"c", "a"}));
  // The horizon at noon on March 1 hides "b", published at midnight that day, while "w" now shows
  // through its admission.
  EXPECT_EQ(idsOf(visibleAnnouncements(list, "1.0.0", {}, at("2024-03-01T12:00:00Z"), {"w"})),
            QStringList({"c", "w", "a"}));
  EXPECT_TRUE(visibleAnnouncements({}, "1.0.0", {}, nullopt, {}).isEmpty());
}

TEST(AnnouncementUnseenTest, CountsVisibleOnesAfterTheLastSeen) {
  // Newest first as fetched; "tie" has the time of "seen".
  const AnnouncementList list = {
      item("new2", "2024-03-09T00:00:00Z"),    item("new1", "2024-03-08T00:00:00Z"),
      item("w", "2024-03-08T00:00:00Z", true), item("tie", "2024-03-07T00:00:00Z"),
      item("seen", "2024-03-07T00:00:00Z"),    item("old", "2024-03-01T00:00:00Z")};
  struct Case {
    const char* name;
    bool on;
    QStringList dismissed;
    std::optional<QString> lastSeen;
    int unseen;
  };
  // The welcome "w" is never admitted here, so five of the six entries are visible. With "seen" as
  // the last seen, only "new2" and "new1" are later; "tie" has the same time and does not count.
  // An id that is not in the list acts like no last seen at all. The last seen is looked up in the
  // whole list, so dismissing it does not lose its time.
  const std::vector<Case> cases = {
      {"notifications off", false, {}, nullopt, 0},
      {"notifications off with a last seen", false, {}, "old", 0},
      {"no last seen: every visible one", true, {}, nullopt, 5},
      {"last seen not in the list: every visible one", true, {}, "gone", 5},
      {"published strictly after the last seen", true, {}, "seen", 2},
      {"the newest seen", true, {}, "new2", 0},
      {"dismissed ones do not count", true, {"new1"}, "seen", 1},
      {"a dismissed last seen still marks the time", true, {"seen"}, "seen", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unseenAnnouncementCount(list, "1.0.0", c.dismissed, c.on, nullopt, c.lastSeen, {}),
              c.unseen);
  }
  // A horizon hides the older ones, and an invisible welcome last seen still marks the time.
  EXPECT_EQ(
      unseenAnnouncementCount(list, "1.0.0", {}, true, at("2024-03-07T12:00:00Z"), nullopt, {}), 2);
  // "w" is hidden, yet its time of March 8 sets the mark. "new1" shares that time, which leaves
  // only "new2".
  EXPECT_EQ(unseenAnnouncementCount(list, "1.0.0", {}, true, nullopt, "w", {}), 1);
}

// ---- What the dashboard's transform uses

TEST(AnnouncementAdmissionTest, KeepsAdmittedOnesAndThoseAfterTheCutoff) {
  const AnnouncementList list = {item("c", "2024-03-09T00:00:00Z"),
                                 item("b", "2024-03-05T00:00:00Z"),
                                 item("a", "2024-03-01T00:00:00Z")};
  struct Case {
    const char* name;
    std::optional<UtcTime> cutoff;
    QStringList admitted;
    QStringList kept;
  };
  // An entry exactly at the cut-off is dropped unless its id is admitted. The admitted "zz"
  // matches nothing in the list and adds nothing.
  const std::vector<Case> cases = {
      {"no cut-off keeps all", nullopt, {}, {"c", "b", "a"}},
      {"strictly after the cut-off", at("2024-03-05T00:00:00Z"), {}, {"c"}},
      {"admitted ones in list order", at("2024-03-05T00:00:00Z"), {"a", "zz"}, {"c", "a"}},
      {"a late cut-off keeps only admitted", at("2024-04-01T00:00:00Z"), {"b"}, {"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(idsOf(admissionFilter(list, c.cutoff, c.admitted)), c.kept);
  }
}

TEST(AnnouncementBootstrapTest, WelcomeIdsAndTheFirstNonWelcomeTime) {
  // An empty list gives no result at all, which differs from a result with no welcome ids.
  EXPECT_EQ(announcementBootstrap({}, nullopt), nullopt);

  const AnnouncementList mixed = {
      item("w1", "2024-03-09T00:00:00Z", true), item("n1", "2024-03-08T00:00:00Z"),
      item("w2", "2024-03-07T00:00:00Z", true), item("n2", "2024-03-06T00:00:00Z")};
  // The time comes from "n1", the first entry that is not a welcome. Neither the newer welcome
  // "w1" nor the id "n2" passed in changes that.
  EXPECT_EQ(announcementBootstrap(mixed, "n2"),
            (AnnouncementBootstrap{{"w1", "w2"}, at("2024-03-08T00:00:00Z")}));

  // All welcome: the first entry's time, not the newest.
  const AnnouncementList allWelcome = {item("w1", "2024-03-07T00:00:00Z", true),
                                       item("w2", "2024-03-09T00:00:00Z", true)};
  EXPECT_EQ(announcementBootstrap(allWelcome, nullopt),
            (AnnouncementBootstrap{{"w1", "w2"}, at("2024-03-07T00:00:00Z")}));
}

TEST(AnnouncementNewestTest, NewestTimeAndReEnabledLastSeenId) {
  // Not in time order; "b" and "c" share the newest time, "b" first.
  const AnnouncementList list = {
      item("a", "2024-03-01T00:00:00Z"), item("b", "2024-03-09T00:00:00Z"),
      item("c", "2024-03-09T00:00:00Z"), item("d", "2024-03-05T00:00:00Z")};
  EXPECT_EQ(newestPublishedAt({}), nullopt);
  // The newest entry stands second, so taking the first or last element would give the wrong time.
  EXPECT_EQ(newestPublishedAt(list), at("2024-03-09T00:00:00Z"));

  struct Case {
    const char* name;
    AnnouncementList list;
    std::optional<QString> lastSeen;
    std::optional<QString> result;
  };
  // The id moves only when the list holds it and something newer exists, as with "a". On a tie it
  // stays: "c" is not replaced by "b". An unknown id is kept too, unlike in the unseen count,
  // where it is treated as absent.
  const std::vector<Case> cases = {
      {"empty list keeps the id", {}, "x", "x"},
      {"empty list keeps none", {}, nullopt, nullopt},
      {"no last seen: the earliest of the newest", list, nullopt, "b"},
      {"older last seen: the newest", list, "a", "b"},
      {"last seen is the newest", list, "b", "b"},
      {"last seen as new as the newest", list, "c", "c"},
      {"last seen not in the list", list, "gone", "gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reEnableLastSeenId(c.list, c.lastSeen), c.result);
  }
}

// ---- Relative time

TEST(AnnouncementRelativeTimeTest, WholeUnitsTruncatedThenMonthAndDay) {
  constexpr std::int64_t kMinute = 60'000;
  constexpr std::int64_t kHour = 60 * kMinute;
  constexpr std::int64_t kDay = 24 * kHour;
  testing::FakeClock clock;
  // A fixed clock makes the ages exact and the calendar dates below predictable.
  clock.setNowMs(at("2024-03-12T12:00:00Z").millis());
  const QTimeZone utc(0);
  struct Case {
    std::int64_t ageMs;
    const char* text;
  };
  // Units round down, so one millisecond short of an hour is still "59m ago". A time in the future
  // reads "just now". From exactly seven days on the date is shown instead: seven days before
  // March 12 is March 5, and seventy days before it is January 2, as February 2024 has 29 days.
  const std::vector<Case> cases = {
      {-5 * kMinute, "just now"},
      {0, "just now"},
      {kMinute - 1, "just now"},
      {kMinute, "1m ago"},
      {5 * kMinute, "5m ago"},
      {59 * kMinute, "59m ago"},
      {kHour - 1, "59m ago"},
      {kHour, "1h ago"},
      {23 * kHour + 59 * kMinute, "23h ago"},
      {kDay, "1d ago"},
      {6 * kDay + 23 * kHour, "6d ago"},
      {7 * kDay - 1, "6d ago"},
      {7 * kDay, "Mar 5"},
      {70 * kDay, "Jan 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ageMs);
    // A negative age is subtracted too, which places the time after the clock's now.
    const UtcTime time = UtcTime::fromMillis(clock.nowMs() - c.ageMs);
    EXPECT_EQ(announcements::relativeTime(time, clock, utc), c.text);
  }
}

TEST(AnnouncementRelativeTimeTest, TheDateIsTheZonesAndTheMonthAlwaysEnglish) {
  testing::FakeClock clock;
  // Now is more than seven days after every time below, so each one takes the date form.
  clock.setNowMs(at("2024-03-20T12:00:00Z").millis());
  const UtcTime lateUtc = at("2024-03-05T02:00:00Z");
  const UtcTime newYear = at("2023-12-31T23:30:00Z");

  EXPECT_EQ(announcements::relativeTime(lateUtc, clock, QTimeZone(0)), "Mar 5");
  // At five hours behind UTC, 02:00 on March 5 is still 21:00 on March 4.
  EXPECT_EQ(announcements::relativeTime(lateUtc, clock, QTimeZone(-5 * 3600)), "Mar 4");
  // One hour ahead of UTC, 23:30 on December 31 is already 00:30 on January 1, so day, month and
  // year all roll over.
  EXPECT_EQ(announcements::relativeTime(newYear, clock, QTimeZone(3600)), "Jan 1");

  // A default-constructed QLocale takes the current default, so it has to be created before the
  // switch to German.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // No zone is passed here. Noon UTC leaves the date at March 1 for offsets from -12:00 up to just
  // under +12:00.
  const QString inGerman = announcements::relativeTime(at("2024-03-01T12:00:00Z"), clock);
  // The default locale is shared by the whole process, so it is put back before the check to keep
  // German out of later tests.
  QLocale::setDefault(before);
  EXPECT_EQ(inGerman, "Mar 1");
}

}  // namespace
}  // namespace korvane
