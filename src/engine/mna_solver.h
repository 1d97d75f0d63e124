// Nodal solver and the number reading that every engine rule applies to properties.
#pragma once

#include <optional>

#include "engine/models/component.h"

namespace korvane {

// A number as a double; a text by its leading number ("380V" -> 380); anything else none.
std::optional<double> parseFloatLike(const Json* value);
std::optional<double> parseFloatLike(const Json& value);

// The value-or-default rule: a missing, zero, NaN or unreadable value takes `fallback`.
double pfOr(const Json* value, double fallback);
double pfOr(const Json& value, double fallback);

// Reads props[key] with pfOr; an absent key or a props value that is not a map takes `fallback`.
double propOr(const CompInstance& comp, const char* key, double fallback);

}  // namespace korvane
