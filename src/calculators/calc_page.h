// The pure half of every calculator page: reading a field's text, and the one view model a
// page's evaluation returns (the fields to mark, one message, or the results).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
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

// A number field's key and the text it opens with.
struct FieldText {
  const char* key;
  const char* initial;
};

// The range rules of number fields. Every rule also refuses none, NaN and both infinities:
// parseField reads "Infinity", and an infinite input would pass straight into the routines.
enum class FieldRule { above0, atLeast0, atMost1, atMost100, anyNumber };

// Whether `value` is a finite number that meets every rule.
bool meetsRules(std::optional<double> value, std::initializer_list<FieldRule> rules);

// A page's validity set under construction: each check parses a field's text, adds the field's
// key to `invalid` when it fails and hands back the value (NaN for a failed one).
class FieldChecks {
 public:
  // A required field: none is invalid.
  double require(const std::string& key, std::string_view text,
                 std::initializer_list<FieldRule> rules);
  // An optional field: none gives `fallback` and is valid; a value must meet the rules.
  double optional(const std::string& key, std::string_view text, double fallback,
                  std::initializer_list<FieldRule> rules);
  // Marks a key by a page's own rule (a relation between two fields and the like).
  void mark(const std::string& key) { invalid_.insert(key); }

  bool ok() const { return invalid_.empty(); }
  const std::set<std::string>& invalid() const { return invalid_; }
  // The set for CalcView::invalidFields.
  std::set<std::string> take() { return std::move(invalid_); }

 private:
  double check(const std::string& key, std::optional<double> value,
               std::initializer_list<FieldRule> rules);

  std::set<std::string> invalid_;
};

// The status of a headline or a tile; a headline's none is its neutral blue, its error red.
enum class CalcTone { none, ok, warn, error };

struct CalcHeadline {
  std::string label;
  std::string value;
  std::optional<double> valueSize;  // logical pixels; the page frame's own size when none
  CalcTone tone = CalcTone::none;
  std::vector<SpanList> notes;  // right-hand notes, at most two
};

struct CalcResultTile {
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

// A tile of the usual kind: label, value and unit, with an optional note under the value.
[[nodiscard]] CalcResultTile resultTile(std::string label, std::string value, std::string unit,
                                        bool computed,
                                        std::optional<std::string> note = std::nullopt);

struct CalcMessage {
  std::string text;
  bool warning = false;  // amber guidance; red for invalid values
};

struct CalcResults {
  std::optional<std::string> caveat;  // amber, above everything else of the results
  std::optional<CalcHeadline> headline;
  std::vector<CalcResultTile> tiles;
  std::vector<SpanList> method;  // one list of spans per line
  SpanList reference;            // the page's reference text, after citeLead()
};

// How one input is shown after an edit. Unset parts leave the widget as it is.
struct CalcInputState {
  bool invalid = false;
  std::optional<std::string> label;
  bool shown = true;
  bool dimmed = false;                            // a value the present setting does not use
  std::optional<std::vector<std::string>> items;  // a choice's options
  std::optional<int> selection;
};

// What a page shows after an edit: its inputs' states, the chips, and either one message or
// the results. A page's own view derives from it with its drawing's parameters and extras.
struct CalcView {
  std::set<std::string> invalid;                 // field keys
  std::map<std::string, CalcInputState> inputs;  // by the input's id (its key where it has one)
  std::vector<SpanList> chips;
  std::optional<CalcMessage> message;
  std::optional<CalcResults> results;

  // The input's state, invalid as well when its key is in `invalid`.
  CalcInputState inputState(const std::string& id) const;

  static CalcView invalidFields(std::set<std::string> keys, std::string text);
  static CalcView guidance(std::string text);  // amber, no field marked
  static CalcView showing(CalcResults results);
};

}  // namespace korvane
