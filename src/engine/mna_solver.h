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

// A fan-coil's selected speed, 1 to 5: cut toward zero and held to that range; unreadable is 1.
int fanCoilSpeed(const CompInstance& comp);

}  // namespace korvane

#include <cstddef>
#include <string>
#include <vector>

#include "engine/models/ordered_map.h"

namespace korvane {

struct MnaLoad {
  std::string id;
  std::string a;
  std::string b;
  double ohms = 0;
};

struct MnaSource {
  std::string plus;
  std::string minus;
  double volts = 0;
  std::optional<std::string> group;  // outputs of one component are never combined
};

// How a source group's nodal system is solved. The sparse factorization is used only where
// it gives the dense elimination's answer (positive finite conductances, every pivot clear
// of the elimination's floor); elsewhere the elimination runs.
enum class MnaMethod {
  kAuto,    // sparse from kSparseFromNets nets on
  kDense,   // always the elimination (the reference)
  kSparse,  // sparse at any size
};
inline constexpr std::size_t kSparseFromNets = 40;

// Solves the resistive network by nodal analysis. Fills the caller's per-load maps
// (entries are only ever raised) and returns the voltage of every solved net.
OrderedMap<double> solveMna(const std::vector<MnaLoad>& loads, OrderedMap<double>& currents,
                            OrderedMap<double>& voltages, std::vector<MnaSource> sources,
                            MnaMethod method = MnaMethod::kAuto);

// Ohms of an ordinary load component.
double loadR(const CompInstance& comp);

// Amperes shown for a load: the solver's current, else its power over `volts`.
double realI(const CompInstance& comp, const OrderedMap<double>& currents, double volts);

}  // namespace korvane
