// The pure half of every calculator page: reading a field's text, and the one view model a
// page's evaluation returns (the fields to mark, one message, or the results).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "calculators/calc_spans.h"

namespace korvane {

// A field's number: trimmed; empty gives none; a decimal with optional sign, fraction and
// exponent ("-1.5e3", ".5", "5.") or Infinity / NaN with an optional sign gives its value;
// anything else (a comma, grouping, units, hex) gives NaN. A decimal beyond the double range
// gives an infinity, one below it zero.
std::optional<double> parseField(std::string_view text);

enum class CalcTone { none, ok, warn, error };

struct CalcHeadline {
  std::string label;
  std::string value;
  std::optional<double> valueSize;  // logical pixels; the page frame's own size when none
  CalcTone tone = CalcTone::none;
};

struct CalcTile {
  std::string label;
  std::string value;
  std::string unit;
  bool computed = false;  // worked out by the page, as against typed by the user
  CalcTone tone = CalcTone::none;
  std::optional<std::string> badge;
  std::optional<std::uint32_t> badgeColor;  // ARGB
  std::optional<std::string> note;
  std::optional<double> valueSize;
  bool wrap = false;
};

struct CalcMessage {
  std::string text;
  bool warning = false;  // amber guidance; red for invalid values
};

struct CalcResults {
  std::optional<CalcHeadline> headline;
  std::vector<CalcTile> tiles;
  std::vector<SpanList> method;  // one list of spans per line
  SpanList reference;            // the page's reference text, after citeLead()
};

// What a page shows after an edit: fields with their invalid border, and either one message
// or the results.
struct CalcView {
  std::set<std::string> invalid;  // field keys
  std::optional<CalcMessage> message;
  std::optional<CalcResults> results;

  static CalcView invalidFields(std::set<std::string> keys, std::string text);
  static CalcView guidance(std::string text);  // amber, no field marked
  static CalcView showing(CalcResults results);
};

}  // namespace korvane
