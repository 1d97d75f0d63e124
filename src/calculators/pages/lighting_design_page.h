// The lighting design page without its widgets: the state with its initial choices and texts,
// the unit switch and space-type preset as text rewrites, and the evaluation of one edit into
// every text the page shows and the fixture grid's parameters.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calculators/calc_page.h"

namespace korvane {

struct LightingDesignState {
  static constexpr const char* kUnitLabels[] = {"Imperial (fc, ft)", "Metric (lux, m)"};

  int units = 0;  // 0 imperial (ft, fc), 1 metric (m, lux)
  int space = 3;  // into kSpaceTypes
};

// The ten fields in reading order; watts and the spacing limit are optional and never invalid.
enum LightingFieldId { kLtL, kLtW, kLtH, kLtWp, kLtE, kLtCu, kLtLlf, kLtLm, kLtWatts, kLtShr };
struct LightingField {
  const char* key;
  const char* initial;
};
inline constexpr LightingField kLightingFields[] = {
    {"L", "60"},    {"W", "40"},     {"H", "10"},    {"WP", "2.5"},   {"E", "35"},
    {"cu", "0.78"}, {"llf", "0.80"}, {"lm", "4000"}, {"watts", "36"}, {"shr", "1.5"},
};

using LightingTexts = std::array<std::string, 10>;
LightingTexts lightingDefaults();

// The field's label in the unit system: lengths in ft or m, the target in fc or lux.
std::string lightingLabel(int field, int units);

// A text rewrite: the field and its new text.
using TextRewrite = std::pair<int, std::string>;

// The target text a space type writes: its fc or lux as a whole number.
std::string spaceTargetText(int space, int units);

// Converting the four lengths (two decimals) and the target (none) to the other system; fields
// that hold no finite number stay. Nothing for the present system.
std::vector<TextRewrite> switchUnitTexts(const LightingTexts& texts, int from, int to);

// The drawing's grid: every place is drawn up to a limit, above it the room and caption only.
struct FixtureGrid {
  static constexpr long long kMaxPlaces = 2500;

  int rows = 1;
  int cols = 1;
  double length = 0;
  double width = 0;

  bool drawsPlaces() const { return static_cast<long long>(rows) * cols <= kMaxPlaces; }
  std::string caption() const;
};

struct LightingView : CalcView {
  std::optional<FixtureGrid> grid;  // only while results are shown
};

LightingView lightingDesignView(const LightingDesignState& state, const LightingTexts& texts);

}  // namespace korvane
