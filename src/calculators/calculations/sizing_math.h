// Two steps the sizing calculations share: picking the first standard size that covers a
// value, and turning a rounded double into a count without undefined conversions.
#pragma once

#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>

namespace korvane {

// The first size, scanning from the smallest, that is at least x; none when every size is
// smaller or x is not a number.
template <typename T, std::size_t N>
std::optional<T> firstSizeAtLeast(const std::array<T, N>& ascendingSizes, double x) {
  for (const T size : ascendingSizes) {
    if (size >= x) return size;
  }
  return std::nullopt;
}

// A whole-valued double as an int; none when it is not finite or lies beyond [INT_MIN,
// limit] (converting such a value to an integer is undefined behaviour).
inline std::optional<int> wholeAsInt(double whole, int limit = INT_MAX) {
  if (!std::isfinite(whole) || whole < static_cast<double>(INT_MIN) ||
      whole > static_cast<double>(limit)) {
    return std::nullopt;
  }
  return static_cast<int>(whole);
}

}  // namespace korvane
