/*
 * Derives a component's box and terminals from its settings and holds the ratio settings to their
 * bounds. layoutFromProps picks the rule by type id, turns the stored setting into text with
 * textForm, and passes it on to the rosette or panel layout. Going through text lets a setting
 * stored as a number or as a string give the same layout.
 */
#include "data/component_layout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "data/catalog/catalog.h"
#include "engine/number_text.h"

namespace korvane {

namespace {

struct Clamp {
  std::string_view key;
  double lo;
  double hi;
};
// The bounds are tied to the order of kRatioSettingKeys, so reordering the keys there would swap
// ranges here.
constexpr std::array kClamps = {Clamp{kRatioSettingKeys[0], 0.1, 1.0},
                                Clamp{kRatioSettingKeys[1], 0.1, 1.0},
                                Clamp{kRatioSettingKeys[2], 0.0, 150.0}};

struct PanelSize {
  std::string_view word;
  double w;
  double h;
};
constexpr std::array kPanelSizes = {PanelSize{"small", 400, 300}, PanelSize{"medium", 600, 440},
                                    PanelSize{"large", 900, 640}, PanelSize{"xlarge", 1200, 820}};
// Refers to "medium" by position, so a row inserted before it would change the default.
constexpr PanelSize kDefaultPanelSize = kPanelSizes[1];

}  // namespace

std::optional<long long> readInteger(std::string_view text) {
  // from_chars takes a minus but no plus, so the plus is removed here; without the second check
  // "+-5" would read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  // Stopping before the end refuses trailing characters such as "12a"; empty text already fails
  // with an error code.
  if (r.ec != std::errc{} || r.ptr != end) return std::nullopt;
  return value;
}

std::string textForm(const Json& v) {
  switch (v.type()) {
    case Json::value_t::string:
      return v.get_ref<const std::string&>();
    case Json::value_t::number_integer:
      return std::to_string(v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(v.get<std::uint64_t>());
    case Json::value_t::number_float:
      return doubleText(v.get<double>());
    default:
      return v.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

std::optional<SettingRange> ratioSettingRange(std::string_view key) {
  for (const Clamp& c : kClamps) {
    if (c.key == key) return SettingRange{c.lo, c.hi};
  }
  return std::nullopt;
}

bool clampRatioSetting(std::string_view key, Json& value) {
  const auto range = ratioSettingRange(key);
  if (!range) return false;
  // Integers are converted as well: an "eff" of 2 is stored as the double 1.0.
  if (value.is_number()) value = std::clamp(value.get<double>(), range->lo, range->hi);
  return true;
}

void layoutRosette(CompInstance& c, long long n) {
  // The clamp runs on the wide type, before the cast, so a count beyond int cannot wrap.
  const int outlets = static_cast<int>(std::clamp<long long>(n, 1, 100));
  // Three outlets give 3 * 24 + 28 + 8 = 108.
  c.w = outlets * 24 + 28 + 8;
  c.h = 42;
  c.terminals = roseTerminals(outlets);
}

void layoutPanel(CompInstance& c, std::string_view sizeWord) {
  PanelSize size = kDefaultPanelSize;
  for (const PanelSize& s : kPanelSizes) {
    if (sizeWord == s.word) size = s;
  }
  c.w = size.w;
  c.h = size.h;
}

void layoutFromProps(CompInstance& c) {
  if (!c.props.is_object()) return;
  if (c.defId == "rosette") {
    const auto it = c.props.find("outs");
    const std::optional<long long> outs =
        it == c.props.end() ? std::nullopt : readInteger(textForm(*it));
    // Five outlets keep the catalogue's own box, which the formula does not reproduce.
    if (!outs || *outs == 5) return;
    layoutRosette(c, *outs);
  } else if (c.defId == "panel_empty") {
    const auto it = c.props.find("size");
    layoutPanel(c, it == c.props.end() ? std::string("medium") : textForm(*it));
  }
}

}  // namespace korvane
