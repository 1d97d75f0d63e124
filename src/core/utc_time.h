// An instant in UTC with microsecond precision, read from and written as ISO-8601 text: the
// form times take in files and in exchanges with the backend.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace korvane {

class Clock;

class UtcTime {
 public:
  UtcTime() = default;  // the epoch

  static UtcTime fromMicros(std::int64_t microsSinceEpoch) { return UtcTime(microsSinceEpoch); }
  static UtcTime fromMillis(std::int64_t millisSinceEpoch) {
    return UtcTime(millisSinceEpoch * 1000);
  }
  static UtcTime fromDateTime(const QDateTime& time) {
    return fromMillis(time.toMSecsSinceEpoch());
  }
  static UtcTime now(const Clock& clock);

  // "2024-05-01T10:20:30Z", "2024-05-01T12:20:30.123456+02:00", "...-0530", "...+05":
  // a date, "T", a time with no fraction or 1 to 9 fraction digits (past the sixth they are
  // dropped), then "Z" or an offset. Anything else, an impossible date or an out-of-range
  // instant gives none.
  static std::optional<UtcTime> parse(QStringView text);

  // "2024-05-01T10:20:30.123Z", with three more digits when the microseconds are not zero.
  QString toIsoString() const;

  std::int64_t micros() const { return micros_; }
  std::int64_t millis() const;  // rounded toward the past
  QDateTime toDateTime() const { return QDateTime::fromMSecsSinceEpoch(millis(), Qt::UTC); }

  friend auto operator<=>(const UtcTime&, const UtcTime&) = default;

 private:
  explicit UtcTime(std::int64_t micros) : micros_(micros) {}
  std::int64_t micros_ = 0;
};

}  // namespace korvane
