// Run-time flags of a component: a flag is set only when it holds the boolean true, so a text
// "true", a 1 or a missing key all read as not set.
#pragma once

#include <string_view>

#include "engine/models/component.h"

namespace korvane::render {

inline bool flagSet(const CompInstance& c, std::string_view key) {
  if (!c.props.is_object()) return false;
  const auto it = c.props.find(key);
  return it != c.props.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace korvane::render
