// The texts of calculator spans as the tests compare them: a whole line, or only its result
// part (the bold runs, Greek ones included).
#pragma once

#include <string>

#include "calculators/calc_spans.h"

namespace korvane::testing {

inline std::string spanText(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) out += s.text;
  return out;
}

inline std::string boldText(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) {
    if (s.role == SpanRole::bold || s.role == SpanRole::boldGreek) out += s.text;
  }
  return out;
}

}  // namespace korvane::testing
