// Runs of ASCII digits in file and project names, read without overflow: both the duplicate
// names' "(N)" and the backups' millisecond stamps come from outside and can be any length.
#pragma once

#include <QStringView>
#include <cstdint>
#include <limits>
#include <optional>

namespace korvane::storage_text {

inline bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

inline bool allAsciiDigits(QStringView text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (!isAsciiDigit(c)) return false;
  }
  return true;
}

// The value of a run of ASCII digits; none when it does not fit 64 bits.
inline std::optional<std::int64_t> readDigitRun(QStringView digits) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (const QChar c : digits) {
    const int d = c.unicode() - u'0';
    if (value > (kMax - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

}  // namespace korvane::storage_text
