/*
 * Converts between colour bands and resistance by searching small tables that tie a colour name to
 * a number. Decoding builds a whole number from the digit bands, scales it by the multiplier band
 * and reads the tolerance from the band after that. Encoding goes the other way: it scales the
 * resistance to two or three digits, rounds, settles the power of ten and then names the colours.
 * Both directions share the digit and multiplier tables, so an edit there changes both.
 */
#include "calculators/calculations/resistor_color.h"

#include <algorithm>
#include <cmath>

#include "calculators/calc_format.h"

namespace korvane {

namespace {

struct ColorHex {
  std::string_view color;
  std::string_view hex;
};

constexpr ColorHex kDisplay[] = {
    {"black", "#1a1a1a"},  {"brown", "#7c4a1e"}, {"red", "#d9342b"},  {"orange", "#e67e22"},
    {"yellow", "#f1c40f"}, {"green", "#2e8b57"}, {"blue", "#2563eb"}, {"violet", "#8e44ad"},
    {"grey", "#8a8f98"},   {"white", "#f3f4f6"}, {"gold", "#c9a227"}, {"silver", "#c0c6cc"},
};

std::optional<double> lookUp(const std::vector<ColorEntry>& table, std::string_view color) {
  for (const ColorEntry& row : table) {
    if (row.color == color) return row.value;
  }
  return std::nullopt;
}

// The fallback is not reached from encode, which passes only exponents from -2 to 9, and each of
// those has a row.
std::string_view multiplierColor(int exponent) {
  for (const ColorEntry& row : multiplierTable()) {
    if (row.value == exponent) return row.color;
  }
  return "black";
}

// The lowest and highest exponents before rounding that can still end within the multiplier
// table: rounding may carry one up, and too few digits may take one down.
constexpr int kFirstExponent = -3;
constexpr int kLastExponent = 10;

}  // namespace

// The position of a colour is its digit: decode measures the distance from the start and encode
// indexes by digit, so the order must stay.
const std::vector<std::string_view>& digitColors() {
  static const std::vector<std::string_view> kDigits{"black", "brown", "red",    "orange", "yellow",
                                                     "green", "blue",  "violet", "grey",   "white"};
  return kDigits;
}

const std::vector<ColorEntry>& multiplierTable() {
  static const std::vector<ColorEntry> kRows{
      {"black", 0}, {"brown", 1},  {"red", 2},  {"orange", 3}, {"yellow", 4}, {"green", 5},
      {"blue", 6},  {"violet", 7}, {"grey", 8}, {"white", 9},  {"gold", -1},  {"silver", -2}};
  return kRows;
}

const std::vector<ColorEntry>& toleranceTable() {
  static const std::vector<ColorEntry> kRows{{"brown", 1},   {"red", 2},      {"green", 0.5},
                                             {"blue", 0.25}, {"violet", 0.1}, {"grey", 0.05},
                                             {"gold", 5},    {"silver", 10}};
  return kRows;
}

const std::vector<ColorEntry>& tempcoTable() {
  static const std::vector<ColorEntry> kRows{{"brown", 100}, {"red", 50},  {"orange", 15},
                                             {"yellow", 25}, {"blue", 10}, {"violet", 5}};
  return kRows;
}

std::optional<std::string_view> colorHex(std::string_view name) {
  for (const ColorHex& row : kDisplay) {
    if (row.color == name) return row.hex;
  }
  return std::nullopt;
}

std::vector<std::string> defaultBands(int bandCount) {
  if (bandCount == 5) return {"yellow", "violet", "black", "black", "brown"};
  if (bandCount == 6) return {"yellow", "violet", "black", "black", "brown", "brown"};
  return {"brown", "black", "red", "gold"};
}

int digitBandCount(int bandCount) { return bandCount == 4 ? 2 : 3; }

ResistorValue decode(const std::vector<std::string>& bands, int bandCount) {
  const int d = digitBandCount(bandCount);
  // A band past the end reads as an empty name, which no table holds, so a short list gets the
  // same defaults as an unknown colour.
  const auto band = [&bands](int i) -> std::string_view {
    return i < int(bands.size()) ? std::string_view(bands[i]) : std::string_view();
  };
  const auto& digits = digitColors();
  double value = 0;
  for (int i = 0; i < d; ++i) {
    const auto it = std::find(digits.begin(), digits.end(), band(i));
    // Brown then black gives 1, then 10, which a red multiplier turns into 1000 Ω. Black followed
    // by an unknown colour gives 0 · 10 - 1 = -1.
    value = value * 10 + (it == digits.end() ? -1 : double(it - digits.begin()));
  }
  const double exponent = lookUp(multiplierTable(), band(d)).value_or(0);
  ResistorValue out;
  out.ohms = value * powd(10, exponent);
  out.tolerance = lookUp(toleranceTable(), band(d + 1)).value_or(20);
  if (bandCount == 6) out.tempco = lookUp(tempcoTable(), band(5)).value_or(0);
  return out;
}

std::optional<ResistorBands> encode(int bandCount, double ohms) {
  // The negated comparison also turns away NaN.
  if (!(ohms > 0) || !std::isfinite(ohms)) return std::nullopt;
  const int n = digitBandCount(bandCount);
  // Checked before any power of ten is formed: far out, 10^m is no normal double.
  const double e = std::floor(std::log10(ohms));
  if (e - (n - 1) < kFirstExponent || e - (n - 1) > kLastExponent) return std::nullopt;
  int m = int(e) - (n - 1);
  // With two digits, 4700 Ω has e = 3 and m = 2, so v is 47.
  double v = std::round(ohms / powd(10, m));
  // Rounding can add a digit: 996 Ω gives 99.6, then 100, which becomes 10 with m = 2 and marks
  // 1000 Ω.
  if (v >= powd(10, n)) {
    v = std::round(v / 10);
    ++m;
  }
  while (v < powd(10, n - 1) && m >= -1) {
    v *= 10;
    --m;
  }
  // The carry may have moved m out of the table: 99.6 GΩ with 4 bands ends at m = 10, which has no
  // colour.
  if (m < -2 || m > 9 || !(v >= 0 && v < powd(10, n))) return std::nullopt;

  ResistorBands out;
  out.ohms = v * powd(10, m);
  out.exact = std::abs(out.ohms - ohms) < 1e-9;
  std::string digits = std::to_string(static_cast<long long>(v));
  if (int(digits.size()) < n) digits.insert(0, std::size_t(n) - digits.size(), '0');
  for (int i = 0; i < n; ++i) out.colors.emplace_back(digitColors()[digits[i] - '0']);
  out.colors.emplace_back(multiplierColor(m));
  out.colors.emplace_back("gold");
  if (bandCount == 6) out.colors.emplace_back("brown");
  return out;
}

}  // namespace korvane
