/*
 * Sizes a busbar from current and current density and writes out the whole result, including the
 * bar set to draw. evaluateBusbarSizing checks the two typed numbers, lets busbar choose the bar,
 * and formats its figures as headline, tiles and method lines. The material key links the steps:
 * it selects the preset density, the resistivity and the drawing's material. busbarPresetText
 * supplies text for the density field, while the evaluation uses whatever density the state then
 * holds.
 */
#include "calculators/pages/busbar_sizing_page.h"

#include <string>

#include "calculators/calc_format.h"
#include "calculators/calculations/busbar_sizing.h"

namespace korvane {

namespace {

constexpr char kReference[] =
    "Sizing by current density: A = I/J. Indicative J (A/mm²): Cu enclosed ~1.3 / ventilated "
    "~1.6 / open ~2.0; Al ~0.7× — actual ampacity depends on surface cooling & temperature "
    "rise, verify by IEC 61439 type test or CDA Pub 22 / IEC 60865. R = ρ/A (Cu 0.0178, Al "
    "0.0282 Ω·mm²/m at 20°C; rises with temp). Skin depth δ=√(ρ/(πfμ)); for AC use multiple "
    "thinner bars when t > ~2δ. Short-circuit withstand (I²t, forces) checked separately.";

}  // namespace

// Any material value other than 1 counts as copper.
std::string busbarMaterialKey(const BusbarSizingState& state) {
  return state.material == 1 ? "Al" : "Cu";
}

std::string busbarPresetText(const BusbarSizingState& state) {
  return fixedText(presetDensity(busbarMaterialKey(state), state.installation), 1);
}

BusbarSizingView evaluateBusbarSizing(const BusbarSizingState& state) {
  FieldChecks checks;
  // Only these two fields are typed and checked. The bar count, frequency, material and
  // installation are taken from the state as they are, so the count must be at least 1.
  const double current = checks.require(kBusbarCurrent, state.current, {FieldRule::above0});
  const double density = checks.require(kBusbarDensity, state.currentDensity, {FieldRule::above0});

  BusbarSizingView view;
  if (!checks.ok()) {
    // Assigning the base part leaves the drawing unset, so bad input draws no bars.
    static_cast<CalcView&>(view) =
        CalcView::invalidFields(checks.take(), "Enter positive current and current density.");
  } else {
    const int n = state.barsInParallel;
    const std::string material = busbarMaterialKey(state);
    // Current and density are neighbouring doubles, so swapping them would still compile and give
    // a wrong bar.
    const BusbarResult b = busbar(n, material, state.frequency, current, density);
    const std::string w = numText(b.bar.width);
    const std::string t = numText(b.bar.thickness);
    // The area of one bar. The headline multiplies it by the count to compare it with the total
    // required, while the bar tile shows it unmultiplied.
    const double area = barArea(b.bar);
    const std::string count = std::to_string(n);

    CalcResults r;
    r.headline =
        CalcHeadline{.label = "Recommended bar (per phase)",
                     .value = (n >= 2 ? count + " × " : "") + w + "×" + t + " mm",
                     .valueSize = 30,
                     .notes = {plainText("required CSA " + fmtN(b.requiredArea, 0) +
                                         " mm² · provided " + fmtN(n * area, 0) + " mm²"),
                               plainText("J actual " + fmtN(b.actualDensity, 2) + " A/mm²")}};
    // A missing skin depth is taken to mean DC. Every read of skinDepth below depends on this
    // flag, so a new one needs the same guard.
    const bool dc = !b.skinDepth;
    // Resistance is held in Ω/m and scaled by a million for display: copper at 0.0178 Ω·mm²/m and
    // 500 mm² gives 35.6 µΩ/m. It is for a single bar, whereas the loss is labelled for the whole
    // set.
    r.tiles = {
        {.label = "Required CSA",
         .value = fmtN(b.requiredArea, 0),
         .unit = "mm²",
         .computed = true,
         .note = "I / J"},
        {.label = "Bar per phase",
         .value = (n >= 2 ? count + "×" : "") + w + "×" + t,
         .computed = true,
         .note = fmtN(area, 0) + " mm²/bar",
         .valueSize = 18},
        {.label = "DC resistance",
         .value = fmtN(b.resistancePerBar * 1e6, 1),
         .unit = "µΩ/m",
         .computed = true,
         .note = "per bar, 20°C"},
        {.label = "Power loss",
         .value = fmtN(b.loss, 1),
         .unit = "W/m",
         .computed = true,
         .note = "I²R, " + count + "-bar set"},
        {.label = "Current / bar",
         .value = fmtN(b.currentPerBar, 0),
         .unit = "A",
         .computed = true},
        {.label = "Actual J", .value = fmtN(b.actualDensity, 2), .unit = "A/mm²", .computed = true},
        {.label = "Skin depth",
         .value = dc ? "—" : fmtN(*b.skinDepth, 1),
         .unit = "mm",
         .computed = true,
         .note = dc ? "DC" : std::to_string(state.frequency) + " Hz"},
        {.label = "AC effect",
         .value = dc ? "n/a" : (b.skinFlag ? "check skin" : "OK"),
         .computed = true,
         .tone = dc ? CalcTone::none : (b.skinFlag ? CalcTone::warn : CalcTone::ok),
         .valueSize = 16},
    };

    // The required area is for all bars together: 1000 A at 1.6 A/mm² needs 625 mm².
    SpanList first = joinSpans(
        {eqPlain("Required CSA = I / J = " + fmtN(current, 0) + " / " + fmtN(density, 2) + " = "),
         eqBold(fmtN(b.requiredArea, 0) + " mm²")});
    // The share per bar is added only when there is something to divide: two bars split 625 mm²
    // into 312.5 mm² each, before rounding for display.
    if (n > 1) {
      first = joinSpans({first, eqPlain(" (/ " + count +
                                        " bars = " + fmtN(b.requiredAreaPerBar, 0) + " mm²/bar)")});
    }
    // The lines follow the calculation, from area through current per bar and actual density to
    // resistance, loss and skin effect. For AC the last line sets the bar thickness against twice
    // the skin depth: copper at 50 Hz has a depth of about 9.5 mm, so a 10 mm bar is compared with
    // 19 mm. The verdict itself comes from skinFlag, as in the AC effect tile.
    r.method = {
        first,
        joinSpans({eqPlain("I per bar = I / n = " + fmtN(current, 0) + " / " + count + " = "),
                   eqBold(fmtN(b.currentPerBar, 0) + " A")}),
        joinSpans({eqPlain("Selected bar " + w + "×" + t + " = " + fmtN(area, 0) +
                           " mm² -> actual J = " + fmtN(b.currentPerBar, 0) + "/" + fmtN(area, 0) +
                           " = "),
                   eqBold(fmtN(b.actualDensity, 2) + " A/mm²")}),
        joinSpans(
            {eqPlain("R = ρ/A = " + numText(busbarResistivity(material)) + "/" + fmtN(area, 0) +
                     " = " + fmtN(b.resistancePerBar * 1e6, 1) + " µΩ/m; loss = I²R = "),
             eqBold(fmtN(b.loss, 1) + " W/m")}),
        dc ? joinSpans({eqPlain("f = DC -> skin effect "), eqBold("n/a")})
           : joinSpans(
                 {eqPlain("Skin depth δ(" + material + ", " + std::to_string(state.frequency) +
                          " Hz) = " + fmtN(*b.skinDepth, 1) + " mm; bar t = " + t +
                          " mm vs 2δ = " + fmtN(2 * *b.skinDepth, 1) + " mm -> "),
                  eqBold(b.skinFlag ? "check (laminate)" : "OK")}),
    };
    r.reference = joinSpans({citeLead(), plainText(kReference)});
    static_cast<CalcView&>(view) = CalcView::showing(std::move(r));
    view.drawing = BusbarDrawing{b.bar, n, material};
  }
  // Must follow both branches, because each replaces the CalcView part along with its inputs, and
  // selections set earlier would be lost.
  view.inputs[kBusbarMaterial].selection = state.material;
  view.inputs[kBusbarInstallation].selection = state.installation;
  return view;
}

}  // namespace korvane
