#include "engine/behaviors/time_switch_behavior.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "engine/behaviors/device_readings.h"

namespace korvane {

namespace {

constexpr std::string_view kDefaultOnTime = "18:00";
constexpr std::string_view kDefaultOffTime = "06:00";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A whole number written as decimal digits, with an optional sign and blanks around it;
// anything else (no digits, trailing letters, out of range) does not read.
std::optional<int> readWhole(std::string_view piece) {
  while (!piece.empty() && isBlank(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && isBlank(piece.back())) piece.remove_suffix(1);
  // from_chars takes a minus but not a plus; a plus may stand before digits only.
  if (!piece.empty() && piece.front() == '+') {
    piece.remove_prefix(1);
    if (piece.empty() || piece.front() < '0' || piece.front() > '9') return std::nullopt;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

// Minutes after midnight of an "hh:mm" text. Neither piece is range-checked ("25:99" gives
// 1599); an unreadable piece counts as 0.
long long toMin(std::string_view text) {
  const std::size_t colon = text.find(':');
  const long long hours = readWhole(text.substr(0, colon)).value_or(0);
  long long minutes = 0;
  if (colon != std::string_view::npos) {
    std::string_view rest = text.substr(colon + 1);
    minutes = readWhole(rest.substr(0, rest.find(':'))).value_or(0);
  }
  return hours * 60 + minutes;
}

std::string_view timeText(const CompInstance& comp, const char* key, std::string_view fallback) {
  const std::optional<std::string_view> text = textAt(comp.props, key);
  return text && !text->empty() ? *text : fallback;
}

// On inside [on, off); a window with on after off runs across midnight; equal times: never.
bool isOnAt(long long on, long long off, long long now) {
  if (on == off) return false;
  if (on < off) return on <= now && now < off;
  return now >= on || now < off;
}

}  // namespace

// Needs no supply: the output follows the local time of day on every pass.
void TimeSwitchBehavior::apply(const Snapshot& snapshot, const SolveResult&, StateDelta& delta,
                               const Clock& clock, TransientStore&, double) const {
  const TimeOfDay local = clock.localTimeOfDay();
  const long long now = static_cast<long long>(local.hour) * 60 + local.minute;
  for (const CompInstance* c : componentsOfType(snapshot, delta, {"timer_tsw"})) {
    const bool output = isOnAt(toMin(timeText(*c, "onTime", kDefaultOnTime)),
                               toMin(timeText(*c, "offTime", kDefaultOffTime)), now);
    requestPulledIn(delta, *c, output);
  }
}

}  // namespace korvane
