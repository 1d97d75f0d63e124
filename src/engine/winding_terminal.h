// Winding terminals of three-phase motors: U, V or W, optionally followed by digits
// ("U", "V1", "W12"). Hand-written so that the hot paths of the solve build no regex.
#pragma once

#include <string_view>

namespace korvane {

inline bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

inline bool isWindingTerminal(std::string_view tid) {
  if (tid.empty() || (tid[0] != 'U' && tid[0] != 'V' && tid[0] != 'W')) return false;
  for (std::size_t i = 1; i < tid.size(); ++i) {
    if (!isDigitChar(tid[i])) return false;
  }
  return true;
}

// The id without its trailing digits: "U1" gives "U".
inline std::string_view windingLetter(std::string_view tid) {
  std::size_t end = tid.size();
  while (end > 0 && isDigitChar(tid[end - 1])) --end;
  return tid.substr(0, end);
}

}  // namespace korvane
