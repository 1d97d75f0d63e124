/*
 * Converts between ISO-8601 text and a signed count of microseconds since 1970 in UTC. For
 * reading, one Reader is passed from field to field, so its position carries the progress, and a
 * field that does not match ends the parse with nullopt. The calendar date then becomes a day
 * number, to which the time of day is added. Writing takes the same path backwards: the count is
 * split into a day number and a time within that day.
 */
#include "core/utc_time.h"

#include <limits>

#include "engine/clock.h"

namespace korvane {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Rounds the quotient down where C++ division cuts toward zero: -1 / 1000 is 0 with remainder -1,
// so this gives -1. Instants before 1970 and negative years depend on it.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms,
// valid for every year a 64-bit microsecond count can reach).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the year's end, where it shifts no later month.
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 shows the constants at work: y becomes 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and 4 * 146097 + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

CivilDate civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Taking out the leap days first keeps day 1460, the last of the first four years, in year 3:
  // (1460 - 1) / 365 is 3, while 1460 / 365 would be 4.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = int(doy - (153 * mp + 2) / 5 + 1);
  const int month = int(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

bool isLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table; parse tests the month earlier in the same
// condition.
int daysInMonth(std::int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Reads the text left to right; every read moves on only when it matched.
class Reader {
 public:
  explicit Reader(QStringView text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  bool peek(char16_t c) const { return !atEnd() && text_[pos_] == c; }
  bool take(char16_t c) {
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }
  // isDigit also accepts digits of other scripts, for which subtracting u'0' would give a wrong
  // value.
  bool digitAhead() const { return !atEnd() && text_[pos_].isDigit() && text_[pos_] < u'\x80'; }
  // Exactly `count` ASCII digits.
  std::optional<int> number(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (!digitAhead()) return std::nullopt;
      value = value * 10 + (text_[pos_++].unicode() - u'0');
    }
    return value;
  }
  // 1 to 9 fraction digits as microseconds; digits past the sixth are dropped.
  std::optional<std::int64_t> fraction() {
    std::int64_t micros = 0;
    int digits = 0;
    while (digitAhead()) {
      if (++digits > 9) return std::nullopt;
      const int d = text_[pos_++].unicode() - u'0';
      if (digits <= 6) micros = micros * 10 + d;
    }
    if (digits == 0) return std::nullopt;
    // Scales a short fraction up to microseconds: ".5" reads as 5 and is multiplied by ten five
    // times, giving 500000.
    for (int i = digits; i < 6; ++i) micros *= 10;
    return micros;
  }

 private:
  QStringView text_;
  qsizetype pos_ = 0;
};

std::optional<int> readYear(Reader& r) {
  // Years outside 0000..9999 carry a sign and six digits, as they are written.
  if (r.peek(u'+') || r.peek(u'-')) {
    const bool negative = r.take(u'-');
    if (!negative) r.take(u'+');
    const auto y = r.number(6);
    if (!y) return std::nullopt;
    return negative ? -*y : *y;
  }
  return r.number(4);
}

// The offset from UTC in minutes: "Z", or a sign with "HH", "HHMM" or "HH:MM".
std::optional<int> readZone(Reader& r) {
  if (r.take(u'Z') || r.take(u'z')) return 0;
  int sign = 0;
  if (r.take(u'+')) {
    sign = 1;
  } else if (r.take(u'-')) {
    sign = -1;
  } else {
    return std::nullopt;
  }
  const auto hours = r.number(2);
  if (!hours || *hours > 23) return std::nullopt;
  int minutes = 0;
  if (!r.atEnd()) {
    // The colon is optional, but once anything follows the hours, two minute digits must come, so
    // "+05:" is refused.
    r.take(u':');
    const auto m = r.number(2);
    if (!m || *m > 59) return std::nullopt;
    minutes = *m;
  }
  return sign * (*hours * 60 + minutes);
}

QString pad(std::int64_t value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

}  // namespace

UtcTime UtcTime::now(const Clock& clock) { return UtcTime(clock.nowUs()); }

std::int64_t UtcTime::millis() const { return floorDiv(micros_, 1000); }

std::optional<UtcTime> UtcTime::parse(QStringView text) {
  Reader r(text);
  const auto year = readYear(r);
  if (!year || !r.take(u'-')) return std::nullopt;
  const auto month = r.number(2);
  if (!month || !r.take(u'-')) return std::nullopt;
  const auto day = r.number(2);
  // A space stands for "T" in the database's own text form.
  if (!day || !(r.take(u'T') || r.take(u't') || r.take(u' '))) return std::nullopt;
  const auto hour = r.number(2);
  if (!hour || !r.take(u':')) return std::nullopt;
  const auto minute = r.number(2);
  if (!minute || !r.take(u':')) return std::nullopt;
  const auto second = r.number(2);
  if (!second) return std::nullopt;
  std::int64_t fraction = 0;
  if (r.take(u'.') || r.take(u',')) {
    const auto f = r.fraction();
    if (!f) return std::nullopt;
    fraction = *f;
  }
  const auto offsetMinutes = readZone(r);
  if (!offsetMinutes || !r.atEnd()) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) {
    return std::nullopt;
  }
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

  const std::int64_t days = daysFromCivil(*year, *month, *day);
  // Six-digit years reach past what 64-bit microseconds hold.
  constexpr std::int64_t kMaxDays = std::numeric_limits<std::int64_t>::max() / kMicrosPerDay - 1;
  if (days > kMaxDays || days < -kMaxDays) return std::nullopt;
  // The offset is subtracted to reach UTC: 12:20:30+02:00 is 44430 - 7200 = 37230 seconds, or
  // 10:20:30. The result may be negative, as for 01:00:00+02:00, which falls on the previous UTC
  // day.
  const std::int64_t seconds =
      std::int64_t(*hour) * 3600 + *minute * 60 + *second - std::int64_t(*offsetMinutes) * 60;
  return UtcTime(days * kMicrosPerDay + seconds * kMicrosPerSecond + fraction);
}

QString UtcTime::toIsoString() const {
  // Rounding down keeps inDay at zero or above before 1970 too: -1 microsecond is day -1 with
  // 86399999999 left, written as 1969-12-31T23:59:59.999999Z.
  const std::int64_t days = floorDiv(micros_, kMicrosPerDay);
  const std::int64_t inDay = micros_ - days * kMicrosPerDay;
  const CivilDate date = civilFromDays(days);
  const std::int64_t y = date.year;
  // Uses the same two year forms as readYear, so parse can read them: year 10000 is written
  // "+010000".
  const QString year =
      (y >= 0 && y <= 9999) ? pad(y, 4) : QString(y < 0 ? u'-' : u'+') + pad(y < 0 ? -y : y, 6);
  const std::int64_t secondsInDay = inDay / kMicrosPerSecond;
  const std::int64_t micros = inDay % kMicrosPerSecond;
  QString text =
      QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
          .arg(year, pad(date.month, 2), pad(date.day, 2), pad(secondsInDay / 3600, 2),
               pad(secondsInDay / 60 % 60, 2), pad(secondsInDay % 60, 2), pad(micros / 1000, 3));
  if (micros % 1000 != 0) text += pad(micros % 1000, 3);
  text += u'Z';
  return text;
}

}  // namespace korvane
