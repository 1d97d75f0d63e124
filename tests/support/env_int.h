// A whole number a test takes from the environment (a seed, a count of runs), or its default when
// the variable is unset or not a number.
#pragma once

#include <cerrno>
#include <cstdlib>

namespace korvane::testing {

inline long long envInt(const char* name, long long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  return (errno == 0 && end && *end == '\0') ? value : fallback;
}

}  // namespace korvane::testing
