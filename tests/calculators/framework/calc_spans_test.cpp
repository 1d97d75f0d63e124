#include "calculators/calc_spans.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using R = SpanRole;

TEST(CalcSpans, SplitGreekCutsMaximalRunsByCodePoint) {
  const struct {
    const char* text;
    SpanList spans;
  } cases[] = {
      {"P = S\u00B7cos\u03C6", {{"P = S\u00B7cos", R::plain}, {"\u03C6", R::greek}}},
      {"\u00B5A", {{"\u00B5", R::greek}, {"A", R::plain}}},
      {"\u03A9", {{"\u03A9", R::greek}}},
      {"", {}},
      // Runs of several Greek letters stay whole; a four-byte character is one code point.
      {"\u03C1\u03B1 = 2 \U0001F50C", {{"\u03C1\u03B1", R::greek}, {" = 2 \U0001F50C", R::plain}}},
      // The block's edges: U+036F is not Greek, U+0370 and U+03FF are, U+0400 is not.
      {"\u036F\u0370\u03FF\u0400",
       {{"\u036F", R::plain}, {"\u0370\u03FF", R::greek}, {"\u0400", R::plain}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitGreek(c.text, R::greek, R::plain), c.spans) << c.text;
  }
}

TEST(CalcSpans, MalformedBytesAreKeptAsPlainText) {
  const std::string text = "a\xCE";  // a lead byte without its continuation
  EXPECT_EQ(eqPlain(text), (SpanList{{text, R::plain}}));
}

TEST(CalcSpans, RolesOfTheSpanRoutines) {
  EXPECT_EQ(eqBold("1.2 k\u03A9"), (SpanList{{"1.2 k", R::bold}, {"\u03A9", R::boldGreek}}));
  EXPECT_EQ(eqPlain("cos\u03C6 = 0.8"),
            (SpanList{{"cos", R::plain}, {"\u03C6", R::greek}, {" = 0.8", R::plain}}));
  EXPECT_EQ(hintText("Enter \u03C6"), (SpanList{{"Enter \u03C6", R::hint}}));
  EXPECT_EQ(hintBold("two"), (SpanList{{"two", R::hintBold}}));
  EXPECT_EQ(citeLead(), (SpanList{{"Reference: ", R::citeLead}}));
  EXPECT_EQ(joinSpans({eqPlain("I = "), eqBold("5 A")}),
            (SpanList{{"I = ", R::plain}, {"5 A", R::bold}}));
}

}  // namespace
}  // namespace korvane
