// A calculator view read as plain text: a span list as the method panel or a note shows it, and
// the result tiles' values in order.
#pragma once

#include <string>
#include <vector>

#include "calculators/calc_page.h"

namespace korvane::testing {

inline std::string spanText(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

inline std::vector<std::string> tileTexts(const CalcResults& results) {
  std::vector<std::string> out;
  for (const CalcResultTile& t : results.tiles) out.push_back(t.value);
  return out;
}

}  // namespace korvane::testing
