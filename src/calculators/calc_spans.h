// Text spans of the method lines, hint lines and reference footers, as data: a page's
// evaluation returns them without any UI, and the views give each role its style.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

enum class SpanRole {
  plain,      // inherits the paragraph's style (the numeric font in a method panel)
  greek,      // a Greek run of a plain line: the interface font
  bold,       // a result figure: numeric font, bold, accent blue
  boldGreek,  // a Greek run of a result figure: interface font, bold, accent blue
  hint,       // hint text: inherits the hint line's style
  hintBold,   // interface font, bold
  citeLead,   // "Reference: ": interface font, semi-bold, secondary grey
};

struct Span {
  std::string text;  // UTF-8
  SpanRole role = SpanRole::plain;

  bool operator==(const Span&) const = default;
};

using SpanList = std::vector<Span>;

// Cuts `text` into maximal runs of Greek and of other characters, read by code points: a code
// point is Greek in 880..1023 (φ, Ω, ρ, α, η, κ, ...) or at 181 (µ). Greek runs take
// `greekRole`, the others `baseRole`. An empty text gives no spans.
SpanList splitGreek(std::string_view text, SpanRole greekRole, SpanRole baseRole);

// A formula or operands: inherits the paragraph's style, Greek letters in the interface font.
SpanList eqPlain(std::string_view text);
// A result with its unit, bold accent blue.
SpanList eqBold(std::string_view text);
SpanList hintText(std::string_view text);
SpanList hintBold(std::string_view text);
// The whole text as one plain span, Greek letters left in the paragraph's font.
inline SpanList plainText(std::string text) { return SpanList{Span{std::move(text)}}; }
// "Reference: ", the start of every reference footer.
SpanList citeLead();

// The spans of several pieces, in order: one method line.
SpanList joinSpans(std::initializer_list<SpanList> pieces);
// The common method line: the plain formula with its operands, then the bold result.
SpanList eqLine(std::string_view plain, std::string_view bold);

}  // namespace korvane
