// The short "how long ago" texts shared by the shell and the announcements panel: "5m ago",
// "3h ago", "2d ago" under a week, cut toward zero; each caller words "just now" and older
// dates its own way.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace korvane {

// Text for an age in microseconds below one week; none for a week or more.
inline std::optional<QString> recentAgeText(std::int64_t ageMicros, const QString& justNow) {
  constexpr std::int64_t kMinute = 60'000'000;
  constexpr std::int64_t kHour = 60 * kMinute;
  constexpr std::int64_t kDay = 24 * kHour;
  if (ageMicros < kMinute) return justNow;
  if (ageMicros < kHour) return QString::number(ageMicros / kMinute) + QStringLiteral("m ago");
  if (ageMicros < kDay) return QString::number(ageMicros / kHour) + QStringLiteral("h ago");
  if (ageMicros < 7 * kDay) return QString::number(ageMicros / kDay) + QStringLiteral("d ago");
  return std::nullopt;
}

}  // namespace korvane
