// Small helpers that every phase of the power trace shares: property reads with the
// trace's number rules, wire records and run-time property writes.
#pragma once

#include <initializer_list>
#include <optional>

#include "engine/mna_solver.h"
#include "engine/models/component.h"
#include "engine/models/solve_result.h"
#include "engine/number_text.h"

namespace korvane::trace {

// The property `key`, or null when it is absent or the property map is no map.
const Json* prop(const CompInstance& comp, const char* key);

// The property-number parse, unchanged.
inline std::optional<double> pf(const Json* value) { return parseFloatLike(value); }
inline std::optional<double> pf(const CompInstance& comp, const char* key) {
  return parseFloatLike(prop(comp, key));
}

// The first value whose parse is a number other than 0 and NaN, else `fallback`.
double firstTruthy(std::initializer_list<const Json*> values, double fallback);

// a unless it is 0 (NaN counts as not 0), else b unless it is 0, else 1.
inline double zeroOr(double a, double b) { return a != 0 ? a : (b != 0 ? b : 1); }

// A whole volt figure as a JSON integer; anything else (a fraction, infinity) as a double,
// NaN as 0.
Json wholeNumber(double x);

// Writes a run-time value into the component's property map. A property map that is
// not a map (broken data) is left alone rather than replaced.
void setRuntimeProp(CompInstance& comp, const char* key, Json value);

// A wire record that carries `v` volts; its flow and direction are decided later.
inline WireEnergy liveWire(double v, bool flowing = false) {
  return WireEnergy{.live = true, .v = v, .neutral = false, .flowing = flowing};
}
// A return (neutral) wire record.
inline WireEnergy returnWire(bool flowing = false) {
  return WireEnergy{.live = false, .v = 0, .neutral = true, .flowing = flowing};
}

}  // namespace korvane::trace
