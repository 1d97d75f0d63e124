// A span list read as plain text, as the method panel or a note shows it.
#pragma once

#include <string>

#include "calculators/calc_spans.h"

namespace korvane::testing {

inline std::string spanText(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

}  // namespace korvane::testing
