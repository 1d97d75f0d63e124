#include "engine/trace/trace_helpers.h"

#include <cmath>
#include <cstdint>

namespace korvane::trace {

const Json* prop(const CompInstance& comp, const char* key) {
  if (!comp.props.is_object()) return nullptr;
  auto it = comp.props.find(key);
  return it == comp.props.end() ? nullptr : &*it;
}

double firstTruthy(std::initializer_list<const Json*> values, double fallback) {
  for (const Json* v : values) {
    const std::optional<double> n = parseFloatLike(v);
    if (n && *n != 0 && !std::isnan(*n)) return *n;
  }
  return fallback;
}

Json wholeNumber(double x) {
  // Two terminals past the double range differ by NaN; a run-time value never holds one.
  if (std::isnan(x)) return 0;
  // Beyond 2^53 a double no longer holds every integer; keep such values as doubles.
  constexpr double kExactLimit = 9007199254740992.0;
  if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) <= kExactLimit) {
    return static_cast<std::int64_t>(x);
  }
  return x;
}

void setRuntimeProp(CompInstance& comp, const char* key, Json value) {
  if (comp.props.is_null()) comp.props = Json::object();
  if (!comp.props.is_object()) return;
  comp.props[key] = std::move(value);
}

}  // namespace korvane::trace
