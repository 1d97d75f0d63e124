// Readings shared by the timed devices beside behavior_reading.h: the coil-style supply
// rule, and run-time values (properties and scratch maps) that may hold anything.
#pragma once

#include <optional>
#include <string_view>

#include "engine/behaviors/behavior_reading.h"

namespace korvane {

// The coil rule's return: exactly 0 V and flagged as neutral.
inline bool isNeutralReturn(const NodeV* node) { return node && node->v == 0 && node->neutral; }

// A coil-style supply: one side live, the other a neutral return. Two live sides (a coil
// across two phases) or a 0 V side without the neutral flag do not count.
inline bool isCoilSupplied(const NodeV* a, const NodeV* b) {
  return (isLive(a) && isNeutralReturn(b)) || (isLive(b) && isNeutralReturn(a));
}

// A JSON map's member; none when the map is not an object or lacks the key.
inline const Json* member(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

// True only for the boolean true: other kinds of values are not flags.
inline bool isTrue(const Json& map, const char* key) {
  const Json* v = member(map, key);
  return v && v->is_boolean() && v->get<bool>();
}

inline std::optional<double> numberAt(const Json& map, const char* key) {
  const Json* v = member(map, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

inline std::optional<std::string_view> textAt(const Json& map, const char* key) {
  const Json* v = member(map, key);
  if (!v || !v->is_string()) return std::nullopt;
  return std::string_view(v->get_ref<const std::string&>());
}

// Writes a run-time property. Properties that are not a map (a damaged document) are
// left as they are rather than replaced.
inline void putProp(CompInstance& comp, const char* key, Json value) {
  if (comp.props.is_null()) comp.props = Json::object();
  if (comp.props.is_object()) comp.props[key] = std::move(value);
}

}  // namespace korvane
