// What a page test reads of a view besides its text: the bold spans of a line, and the result
// tiles against a table.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "calculators/calc_page.h"
#include "calculators/calc_spans.h"
#include "support/span_text.h"

namespace korvane::testing {

inline std::string boldOf(const SpanList& spans) {
  std::string out;
  for (const Span& s : spans) {
    if (s.role == SpanRole::bold || s.role == SpanRole::boldGreek || s.role == SpanRole::hintBold) {
      out += s.text;
    }
  }
  return out;
}

struct TileRow {
  const char* label;
  const char* value;
  const char* unit;
  bool computed;
  const char* note;  // nullptr: no note
};

// The tiles in order, each with its label, value, unit, computed flag and note.
inline void expectTiles(const std::vector<CalcResultTile>& tiles,
                        std::initializer_list<TileRow> rows) {
  ASSERT_EQ(tiles.size(), rows.size());
  const CalcResultTile* t = tiles.data();
  for (const TileRow& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(t->label, row.label);
    EXPECT_EQ(t->value, row.value);
    EXPECT_EQ(t->unit, row.unit);
    EXPECT_EQ(t->computed, row.computed);
    EXPECT_EQ(t->note, row.note ? std::optional<std::string>(row.note) : std::nullopt);
    ++t;
  }
}

}  // namespace korvane::testing
