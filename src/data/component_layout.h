// What a component's settings decide about its geometry and stored values: the rosette's
// outlet count, the empty panel's size and the three ratio settings held to their range. A
// project load and the simulator's edits apply the same rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/models/component.h"

namespace korvane {

// Optional sign and decimal digits within the 64-bit range; nothing else.
std::optional<long long> readInteger(std::string_view text);

// Any value as text: texts as they are, 12 as "12", 12.0 as "12.0", null as "null".
std::string textForm(const Json& v);

// "cosφ", "eff" and "loadPct": a number becomes a double held to the setting's range. Other
// keys, and values that are not numbers, are left alone. True when the key is one of the three.
bool clampRatioSetting(std::string_view key, Json& value);
// The bounds clampRatioSetting holds a key to; none for every key without a range.
struct SettingRange {
  double lo;
  double hi;
};
std::optional<SettingRange> ratioSettingRange(std::string_view key);
// The keys clampRatioSetting looks after, for callers that walk a property map.
inline constexpr std::string_view kRatioSettingKeys[] = {"cosφ", "eff", "loadPct"};

// A rosette box for n outlets (held to 1..100): its width, height 42 and its terminals.
void layoutRosette(CompInstance& c, long long n);
// An empty panel's box for a size word; words outside the four sizes give "medium".
void layoutPanel(CompInstance& c, std::string_view sizeWord);

// The layout a loaded component gets from its properties: a rosette with an outlet count
// other than five and every empty panel; other components keep their catalogue box.
void layoutFromProps(CompInstance& c);

}  // namespace korvane
