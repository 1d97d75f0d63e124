/*
 * Pins how an instant, held as signed microseconds since 1970 in UTC, is read from text and
 * written back. The tables state their expected values as kBase plus a fraction, so a wrong zone
 * shift shows as whole minutes or hours and a wrong fraction as a small remainder. The last test
 * ties now() to a clock and fixes which way milliseconds round for times before 1970.
 */
#include "core/utc_time.h"

#include <gtest/gtest.h>

#include "engine/clock.h"
#include "support/fake_clock.h"

namespace korvane {
namespace {

std::int64_t microsOf(const char* text) {
  const auto t = UtcTime::parse(QString::fromLatin1(text));
  EXPECT_TRUE(t.has_value()) << text;
  // The failed check above does not stop the test, so a value is still needed; 0 is also a valid
  // instant, and only that check tells the two apart.
  return t ? t->micros() : 0;
}

// 2024-02-29T10:20:30Z
constexpr std::int64_t kBase = 1'709'202'030LL * 1'000'000;

TEST(UtcTimeTest, ReadsZoneOffsetsAndFractionDigits) {
  struct Case {
    const char* text;
    std::int64_t micros;
  };
  // The offset is taken away to reach UTC: 12:20:30 at +02:00 and 04:50:30 at -0530 are both
  // 10:20:30, and +14:00 steps back over a month's end. Fraction digits count from the left, so
  // ".1" is 100'000 microseconds.
  const Case cases[] = {
      {"2024-02-29T10:20:30Z", kBase},
      {"2024-02-29T10:20:30z", kBase},
      {"2024-02-29 10:20:30+00", kBase},
      {"2024-02-29T12:20:30+02:00", kBase},
      {"2024-02-29T04:50:30-0530", kBase},
      {"2024-03-01T00:20:30+14:00", kBase},
      {"2024-02-29T10:20:30.1Z", kBase + 100'000},
      {"2024-02-29T10:20:30.123Z", kBase + 123'000},
      {"2024-02-29T10:20:30.123456Z", kBase + 123'456},
      {"2024-02-29T12:20:30.123456+02:00", kBase + 123'456},
      {"2024-02-29T10:20:30.123456789Z", kBase + 123'456},  // past microseconds: dropped
      {"1969-12-31T23:59:59.999999Z", -1},
      {"1970-01-01T00:00:00Z", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(microsOf(c.text), c.micros) << c.text;
}

TEST(UtcTimeTest, RefusesMalformedAndImpossibleTimes) {
  // The whole text must match, so a space at either end is refused, and so is a second of 60. Year
  // 999999 would need about 3.1e19 microseconds, while 64 bits end near 9.2e18.
  const char* bad[] = {
      "",
      "2024-02-29T10:20:30",              // no zone
      "2024-02-29",                       // no time
      "2024-02-29T10:20Z",                // no seconds
      "2024-02-29T10:20:30.Z",            // a point without digits
      "2024-02-29T10:20:30.1234567890Z",  // ten fraction digits
      "2023-02-29T10:20:30Z",             // not a leap year
      "2024-13-01T10:20:30Z",
      "2024-00-01T10:20:30Z",
      "2024-04-31T10:20:30Z",
      "2024-02-29T24:00:00Z",
      "2024-02-29T10:60:00Z",
      "2024-02-29T10:20:60Z",
      "2024-02-29T10:20:30+24:00",
      "2024-02-29T10:20:30+02:60",
      "2024-02-29T10:20:30+2",
      "2024-02-29T10:20:30Z ",
      " 2024-02-29T10:20:30Z",
      "24-02-29T10:20:30Z",
      "2024-2-29T10:20:30Z",
      "+999999-01-01T00:00:00Z",  // beyond 64-bit microseconds
  };
  for (const char* text : bad) {
    EXPECT_FALSE(UtcTime::parse(QString::fromLatin1(text)).has_value()) << text;
  }
}

TEST(UtcTimeTest, WritesMillisecondsAndMicrosecondsOnlyWhenPresent) {
  struct Case {
    std::int64_t micros;
    const char* text;
  };
  // Three fraction digits are the least written; six appear when the microseconds are not a whole
  // number of milliseconds. For -1 the split must round down, giving the last microsecond of 1969.
  const Case cases[] = {
      {kBase, "2024-02-29T10:20:30.000Z"},
      {kBase + 123'000, "2024-02-29T10:20:30.123Z"},
      {kBase + 123'456, "2024-02-29T10:20:30.123456Z"},
      {kBase + 1, "2024-02-29T10:20:30.000001Z"},
      {-1, "1969-12-31T23:59:59.999999Z"},
      {0, "1970-01-01T00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UtcTime::fromMicros(c.micros).toIsoString(), QString::fromLatin1(c.text));
  }
  EXPECT_EQ(UtcTime::parse(u"2024-02-29T10:20:30.123000Z")->toIsoString(),
            QStringLiteral("2024-02-29T10:20:30.123Z"));
}

TEST(UtcTimeTest, TimesWithOffsetsAndSixFractionDigitsRoundTripEqual) {
  const char* texts[] = {
      "2024-02-29T12:20:30.123456+02:00", "1999-12-31T23:59:59.999999-08:00",
      "2000-03-01T00:00:00.000001+05:30", "1600-01-01T00:00:00.500000Z",
      "9999-12-31T23:59:59.999999Z",      "0001-01-01T00:00:00.000000Z",
  };
  for (const char* text : texts) {
    const auto first = UtcTime::parse(QString::fromLatin1(text));
    ASSERT_TRUE(first.has_value()) << text;
    // Instants are compared, not texts, since the offset is lost on writing: the 1999 case comes
    // back as 07:59:59.999999Z on 1 January 2000.
    const auto again = UtcTime::parse(first->toIsoString());
    ASSERT_TRUE(again.has_value()) << first->toIsoString().toStdString();
    EXPECT_EQ(*again, *first) << text;
  }
  // Years beyond four digits are written with a sign and read back.
  for (std::int64_t micros : {-100'000'000'000'000'000LL, 300'000'000'000'000'000LL}) {
    const auto t = UtcTime::fromMicros(micros);
    EXPECT_EQ(UtcTime::parse(t.toIsoString()), t) << t.toIsoString().toStdString();
  }
}

TEST(UtcTimeTest, NowComesFromTheClockAndMillisecondsRoundTowardThePast) {
  testing::FakeClock clock;
  clock.setNowUs(kBase + 123'456);
  EXPECT_EQ(clock.nowMs(), (kBase + 123'456) / 1000);
  EXPECT_EQ(UtcTime::now(clock).toIsoString(), QStringLiteral("2024-02-29T10:20:30.123456Z"));
  clock.setNowMs(-1);
  EXPECT_EQ(clock.nowUs(), -1000);
  // Plain integer division would turn -1 microsecond into 0 ms, which is later than the instant
  // itself.
  clock.setNowUs(-1);
  EXPECT_EQ(clock.nowMs(), -1);
  EXPECT_EQ(UtcTime::fromMicros(-1).millis(), -1);
  EXPECT_EQ(UtcTime::fromMicros(kBase + 999).toDateTime(),
            QDateTime::fromMSecsSinceEpoch(kBase / 1000, Qt::UTC));

  const SystemClock system;
  // Microseconds are read first, so the millisecond reading that follows is expected to be the
  // same or later.
  const auto us = system.nowUs();
  const auto ms = system.nowMs();
  EXPECT_LE(us / 1000, ms);
  EXPECT_LT(ms - us / 1000, 1000);  // the same clock, read twice
}

}  // namespace
}  // namespace korvane
