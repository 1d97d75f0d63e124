/*
 * Builds both views of the resistor page from its state. resistorView picks the direction:
 * readingView decodes the chosen bands into ohms and a tolerance range, while markingView parses a
 * typed resistance and encodes it into bands, with refused supplying the view for a value that
 * cannot be marked. Both end with the same reference. The select options come from the colour
 * tables, and a new band count also resets the chosen bands, which keeps count and colours in step
 * for decode.
 */
#include "calculators/pages/resistor_color_page.h"

#include <cmath>

#include "calculators/calc_format.h"

namespace korvane {

namespace {

// Changes a plain a–z first letter and nothing else, so the result does not depend on the locale;
// an empty name comes back empty.
std::string capitalised(std::string_view color) {
  std::string out(color);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = char(out[0] - 'a' + 'A');
  return out;
}

BandOption option(std::string_view color, double value) {
  return {std::string(color), capitalised(color) + " (" + numText(value) + ")"};
}

CalcResultTile tile(std::string label, std::string value, std::string unit = {}) {
  return resultTile(std::move(label), std::move(value), std::move(unit), true);
}

SpanList reference() {
  return joinSpans(
      {citeLead(), {{"IEC 60062 colour code; preferred values IEC 60063 (E12/E24/E96)."}}});
}

ResistorView readingView(const ResistorColorState& state) {
  const ResistorValue r = decode(state.cur, state.bandCount);
  const std::string tol = fmtTol(r.tolerance);
  CalcResults results;
  results.tiles.push_back(tile("Resistance", eng(r.ohms), "±" + tol + "%"));
  // The tolerance is in percent: 4700 Ω at 5% spans 4700·0.95 = 4465 to 4700·1.05 = 4935 Ω.
  CalcResultTile range = tile("Range", eng(r.ohms * (1 - r.tolerance / 100)) + " – " +
                                           eng(r.ohms * (1 + r.tolerance / 100)));
  range.valueSize = 18;
  results.tiles.push_back(std::move(range));
  // The third tile goes to the temperature coefficient when there is one. The tolerance is not
  // lost then, as it also stands in the first tile's unit.
  if (r.tempco) {
    results.tiles.push_back(tile("Temp. coeff.", numText(*r.tempco), "ppm/°C"));
  } else {
    results.tiles.push_back(tile("Tolerance", "±" + tol, "%"));
  }
  ResistorView view;
  static_cast<CalcView&>(view) = CalcView::showing(std::move(results));
  view.drawn = state.cur;
  return view;
}

// A marking view that shows no bands: the field marked and the amber message.
ResistorView refused(std::string text) {
  ResistorView view;
  view.invalid.insert(kResistanceField);
  view.message = CalcMessage{std::move(text), true};
  view.results = CalcResults{};
  return view;
}

ResistorView markingView(const ResistorColorState& state) {
  const std::optional<double> typed = parseField(state.valueText);
  // Unreadable text becomes NAN and fails the test below. The finite check also stops a number
  // that passes the rule but overflows once multiplied by the unit factor.
  const double ohms = typed.value_or(NAN) * state.unitFactor;
  if (!meetsRules(typed, {FieldRule::above0}) || !std::isfinite(ohms)) {
    return refused(kEnterPositive);
  }
  const std::optional<ResistorBands> bands = encode(state.bandCount, ohms);
  if (!bands) return refused(kOutOfRange);

  std::string names;
  for (const std::string& color : bands->colors) {
    names += (names.empty() ? "" : " · ") + capitalised(color);
  }
  CalcResults results;
  CalcResultTile bandTile = tile("Bands", names);
  bandTile.valueSize = 17;
  bandTile.wrap = true;
  results.tiles.push_back(std::move(bandTile));
  results.tiles.push_back(tile("Encoded value", eng(bands->ohms)));
  results.tiles.push_back(tile("Tolerance", "±5", "%"));
  ResistorView view;
  static_cast<CalcView&>(view) = CalcView::showing(std::move(results));
  // An inexact value still shows its nearest bands, with the message as an addition. It must be
  // set after the base assignment above, which would overwrite it.
  if (!bands->exact) {
    view.message = CalcMessage{
        "No exact band combination (nearest representable: " + eng(bands->ohms) + ").", true};
  }
  view.drawn = bands->colors;
  return view;
}

}  // namespace

void ResistorColorState::pickBandCount(int index) {
  // An index other than 1 or 2 means four bands. The count is set first because the default bands
  // are chosen from it.
  bandCount = index == 2 ? 6 : index == 1 ? 5 : 4;
  cur = defaultBands(bandCount);
}

std::vector<BandOption> digitItems() {
  std::vector<BandOption> out;
  const auto& digits = digitColors();
  // A digit's value is its position in the list, so the order of digitColors matters.
  for (std::size_t i = 0; i < digits.size(); ++i) out.push_back(option(digits[i], double(i)));
  return out;
}

std::vector<BandOption> tableItems(const std::vector<ColorEntry>& table) {
  std::vector<BandOption> out;
  for (const ColorEntry& row : table) out.push_back(option(row.color, row.value));
  return out;
}

std::string fmtTol(double percent) { return numText(percent); }

std::vector<BandSlot> bandSlots(int bandCount) {
  const int d = digitBandCount(bandCount);
  std::vector<BandSlot> slots;
  for (int i = 1; i <= d; ++i) slots.push_back({"Band " + std::to_string(i), digitItems()});
  slots.push_back({"Multiplier", tableItems(multiplierTable())});
  slots.push_back({"Tolerance", tableItems(toleranceTable())});
  if (bandCount == 6) slots.push_back({"Temp. coeff.", tableItems(tempcoTable())});
  return slots;
}

ResistorView resistorView(const ResistorColorState& state) {
  ResistorView view =
      state.mode == ResistorColorState::kMark ? markingView(state) : readingView(state);
  // Set after either view is built, so a refused value keeps the reference too.
  view.cite = reference();
  return view;
}

}  // namespace korvane
