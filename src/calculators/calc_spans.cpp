/*
 * Turns formula, result and hint text into role-tagged spans. splitGreek walks UTF-8 through
 * decodeAt and isGreek, closing a run when the script changes; eqPlain and eqBold choose its two
 * roles, and eqLine concatenates their output through joinSpans. The hint and citation helpers
 * skip the split and return one span each.
 */
#include "calculators/calc_spans.h"

#include <cstddef>
#include <cstdint>

namespace korvane {

namespace {

// The code point starting at `i` and its length in bytes; a malformed byte stands alone.
std::pair<char32_t, std::size_t> decodeAt(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  std::size_t len = 1;
  char32_t cp = b0;
  if (b0 >= 0xF0) {
    len = 4;
    cp = b0 & 0x07U;
  } else if (b0 >= 0xE0) {
    len = 3;
    cp = b0 & 0x0FU;
  } else if (b0 >= 0xC0) {
    len = 2;
    cp = b0 & 0x1FU;
  } else {
    return {cp, 1};
  }
  // A sequence cut off by the end of the text yields its lead byte alone, so the loop below cannot
  // read past the view.
  if (i + len > s.size()) return {b0, 1};
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    if ((b & 0xC0U) != 0x80U) return {b0, 1};
    // Each continuation byte adds six bits: for 0xCE 0xA9, 0x0E << 6 | 0x29 = 937, which is Ω.
    cp = (cp << 6U) | (b & 0x3FU);
  }
  return {cp, len};
}

bool isGreek(char32_t cp) { return (cp >= 880 && cp <= 1023) || cp == 181; }

}  // namespace

SpanList splitGreek(std::string_view text, SpanRole greekRole, SpanRole baseRole) {
  SpanList spans;
  std::size_t runStart = 0;
  bool runGreek = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [cp, len] = decodeAt(text, i);
    const bool greek = isGreek(cp);
    // The first test prevents an empty span when the text opens with Greek, as runGreek starts
    // false.
    if (i > runStart && greek != runGreek) {
      spans.push_back(
          {std::string(text.substr(runStart, i - runStart)), runGreek ? greekRole : baseRole});
      runStart = i;
    }
    runGreek = greek;
    i += len;
  }
  // No change of script follows the last run, so it is closed here: "5 Ω" leaves the loop with "Ω"
  // still open.
  if (i > runStart) {
    spans.push_back(
        {std::string(text.substr(runStart, i - runStart)), runGreek ? greekRole : baseRole});
  }
  return spans;
}

SpanList eqPlain(std::string_view text) {
  return splitGreek(text, SpanRole::greek, SpanRole::plain);
}

SpanList eqBold(std::string_view text) {
  return splitGreek(text, SpanRole::boldGreek, SpanRole::bold);
}

SpanList hintText(std::string_view text) { return {{std::string(text), SpanRole::hint}}; }

SpanList hintBold(std::string_view text) { return {{std::string(text), SpanRole::hintBold}}; }

SpanList citeLead() { return {{"Reference: ", SpanRole::citeLead}}; }

SpanList joinSpans(std::initializer_list<SpanList> pieces) {
  SpanList all;
  for (const SpanList& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

SpanList eqLine(std::string_view plain, std::string_view bold) {
  return joinSpans({eqPlain(plain), eqBold(bold)});
}

}  // namespace korvane
