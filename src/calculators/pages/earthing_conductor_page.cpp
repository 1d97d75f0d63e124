/*
 * Sizes a protective earthing conductor either from fault current and time or from the rating of
 * the overcurrent device, and builds the texts the page shows. The entry point at the end picks
 * one evaluator by method. That evaluator checks its fields, then fills the view with a warning, a
 * guidance message or full results plus a drawing. Both evaluators replace the whole CalcView part
 * of the view, so the entry point writes the input settings only after they return. The drawing
 * stays empty unless there are results.
 */
#include "calculators/pages/earthing_conductor_page.h"

#include <cmath>
#include <string>

#include "calculators/calc_format.h"
#include "calculators/calculations/earthing_conductor.h"

namespace korvane {

namespace {

constexpr char kIecReference[] =
    "IEC 60364-5-54 / BS 7671 Reg 543.1.3 — adiabatic S = √(I²t)/k. k from Table 54.3 (Cu/PVC "
    "143 separate, 115 bunched; Cu/XLPE 176/143; Al/PVC 95/76; Al/XLPE 116/94). Valid for t ≤ 5 "
    "s. Min mechanical 2.5 mm² (protected) / 4 mm² (unprotected) Cu; Al not used as a separate "
    "PE.";
constexpr char kNecReference[] =
    "NEC 250.122 equipment grounding conductor sized by OCPD rating (not adiabatic). Increase "
    "proportionally if phase conductors upsized for voltage drop (250.122(B)). mm² are "
    "AWG/kcmil equivalents.";

// Wraps the invalid-field view so that its message shows as a warning. It depends on invalidFields
// having set the message, which is dereferenced at once.
CalcView warning(std::set<std::string> invalid, std::string text) {
  CalcView view = CalcView::invalidFields(std::move(invalid), std::move(text));
  view.message->warning = true;
  return view;
}

// The protective conductor by the phase conductor's size; none without a positive phase size
// or beyond the standard sizes.
std::optional<double> simplifiedRule(const std::string& phaseText) {
  const std::optional<double> phase = parseField(phaseText);
  if (!meetsRules(phase, {FieldRule::above0})) return std::nullopt;
  // Up to 16 mm² the conductor matches the phase, up to 35 it stays at 16, and above that it is
  // half the phase: 10 gives 10, 25 gives 16 and 70 gives 35, before nextSize picks the standard
  // size.
  const double pe = *phase <= 16 ? *phase : *phase <= 35 ? 16 : *phase / 2;
  return nextSize(pe);
}

void evaluateIec(const EarthingConductorState& s, EarthingConductorView& view) {
  FieldChecks checks;
  const double fault = checks.require(kEarthingFaultCurrent, s.faultCurrent, {FieldRule::above0});
  const double t = checks.require(kEarthingTime, s.disconnectionTime, {FieldRule::above0});
  if (!checks.ok()) {
    // The cast assigns only the CalcView base, so the derived view's drawing is left empty.
    // Returning here also keeps unchecked numbers out of the square root and division below.
    static_cast<CalcView&>(view) = warning(checks.take(), "Enter positive fault current and time.");
    return;
  }
  const std::string& material = s.iecMaterial;
  // Any location other than "bunch" is worded as separate, and any insulation other than "xlpe" as
  // PVC. earthingK gets the raw state codes instead, so a new code needs handling in both places.
  const bool separate = s.location != "bunch";
  const std::string insulation = s.insulation == "xlpe" ? "XLPE" : "PVC";
  const int k = earthingK(s.location, material, s.insulation);
  const std::string kText = std::to_string(k);
  const double amps = fault * s.faultCurrentUnit;
  // Adiabatic equation in amperes, seconds and mm². 10 kA for 0.2 s gives I²t = 2 × 10⁷, whose
  // root is about 4472; with k = 143 that is about 31.3 mm².
  const double area = std::sqrt(amps * amps * t) / k;
  const std::optional<double> standard = nextSize(area);
  const std::string standardText = standard ? numText(*standard) : "—";
  // The phase size is optional and bypasses the field checks, so an empty or unusable text marks
  // nothing. It only swaps the simplified-rule tile and method line for the minimum mechanical
  // ones.
  const std::optional<double> rule = simplifiedRule(s.phaseCsa);
  const double letThrough = amps * amps * t / 1e6;
  const std::string ampsText = fmtN(amps, 0);
  const std::string tText = fmtN(t, 2);

  CalcResults r;
  // A long time adds a caveat but does not stop the calculation; exactly 5 s adds none.
  if (t > 5) r.caveat = "t > 5 s: adiabatic equation not valid (heat loss significant).";
  r.headline = CalcHeadline{
      .label = "Required PE conductor",
      .value = standard ? standardText + " mm²" : "—",
      .valueSize = 34,
      .notes = {
          plainText("calculated " + fmtN(area, 1) + " mm² · k=" + kText),
          plainText(material + " " + insulation + " · " + (separate ? "separate" : "bunched"))}};
  r.tiles = {
      {.label = "Calculated S", .value = fmtN(area, 1), .unit = "mm²", .computed = true},
      {.label = "Standard size",
       .value = standard ? standardText : ">500",
       .unit = "mm²",
       .computed = true},
      {.label = "k factor",
       .value = kText,
       .computed = true,
       .note = separate ? "30°C start" : "op-temp start"},
      {.label = "Let-through I²t",
       .value = fmtN(letThrough, 1),
       .unit = "×10⁶ A²s",
       .computed = true},
      {.label = "Fault / time",
       .value = fmtN(amps / 1000, 1) + " kA / " + tText + "s",
       .valueSize = 18},
  };
  // A rule exists only when the phase text parsed to a positive number, so the second parse can be
  // dereferenced. The 0 is never shown, because both uses of phase are under the same condition.
  const double phase = rule ? *parseField(s.phaseCsa) : 0;
  if (rule) {
    r.tiles.push_back({.label = "Simplified rule",
                       .value = numText(*rule),
                       .unit = "mm²",
                       .computed = true,
                       .note = "Sₚₕ " + fmtN(phase, 0) + "→ table 54.7"});
  } else {
    r.tiles.push_back({.label = "Min mechanical",
                       .value = earthingMinMech(material),
                       .unit = "mm²",
                       .computed = true,
                       .note = "protected/unprotected"});
  }
  r.method = {
      eqPlain("S = √(I²·t) / k = √(" + ampsText + "² × " + tText + ") / " + kText),
      joinSpans({eqPlain("= (" + ampsText + " × √" + tText + ") / " + kText + " = "),
                 eqBold(fmtN(area, 2) + " mm²"), eqPlain(" → standard "),
                 eqBold(standardText + " mm²")}),
      eqPlain("k = " + kText + " (" + material + ", " + insulation + ", " +
              (separate ? "PE not in cable, 30°C initial" : "bunched / operating-temp initial") +
              ")"),
      joinSpans({eqPlain("Let-through I²t = I²·t = " + ampsText + "²×" + tText + " = "),
                 eqBold(fmtN(letThrough, 1) + " ×10⁶ A²s")}),
      rule ? eqPlain("Simplified (IEC 543.1.2): Sₚₕ " + fmtN(phase, 0) + " → PE " + numText(*rule) +
                     " mm² — take the smaller adequate of the two.")
           : joinSpans({eqPlain("Min mechanical PE = "), eqBold(earthingMinMech(material) + " mm²"),
                        eqPlain(" (" + material + ", protected/unprotected — BS 7671 543.1.1)")}),
  };
  r.reference = joinSpans({citeLead(), plainText(kIecReference)});
  static_cast<CalcView&>(view) = CalcView::showing(std::move(r));
  // Without a standard size the headline shows a dash and the tile ">500", while the drawing falls
  // back to the calculated area so that it still has a size to draw.
  view.drawing = EarthingDrawing{standard.value_or(area), material};
}

// Table lookup by device rating; fault current, time and k play no part. Only the rating field is
// checked, so texts left invalid under the other method cannot block this one.
void evaluateNec(const EarthingConductorState& s, EarthingConductorView& view) {
  FieldChecks checks;
  const double rating = checks.require(kEarthingRating, s.ocpdRating, {FieldRule::above0});
  if (!checks.ok()) {
    static_cast<CalcView&>(view) = warning(checks.take(), "Enter OCPD rating.");
    return;
  }
  const std::string& material = s.necMaterial;
  // An empty result means the table has no size for this material and rating. The input itself is
  // valid, so the page gets guidance with no field marked, and no drawing.
  const std::optional<double> size = necEgc(material, rating);
  if (!size) {
    static_cast<CalcView&>(view) = CalcView::guidance("No aluminium size for this rating.");
    return;
  }
  const std::string sizeText = fmtN(*size, 1);
  // Rounded for display only; the lookup above has already used the rating as entered.
  const std::string ratingText = fmtN(rating, 0);
  CalcResults r;
  r.headline = CalcHeadline{.label = "Equipment grounding conductor",
                            .value = sizeText + " mm²",
                            .valueSize = 34,
                            .notes = {plainText(material + " · OCPD " + ratingText + " A")}};
  r.tiles = {
      {.label = "EGC size", .value = sizeText, .unit = "mm²", .computed = true},
      {.label = "OCPD", .value = ratingText, .unit = "A"},
      {.label = "Material", .value = material, .valueSize = 18},
  };
  r.method = {joinSpans(
      {eqPlain("NEC 250.122 table lookup by overcurrent device rating " + ratingText + " A → "),
       eqBold(sizeText + " mm² " + material)})};
  r.reference = joinSpans({citeLead(), plainText(kNecReference)});
  static_cast<CalcView&>(view) = CalcView::showing(std::move(r));
  view.drawing = EarthingDrawing{*size, material};
}

}  // namespace

EarthingConductorView evaluateEarthingConductor(const EarthingConductorState& state) {
  EarthingConductorView view;
  const bool nec = state.method == EarthingConductorState::kNec;
  if (nec) {
    evaluateNec(state, view);
  } else {
    evaluateIec(state, view);
  }
  // Set after the evaluators, whose base assignment would otherwise overwrite these entries. It
  // runs for failed input too, so the right group of fields stays visible while the user corrects
  // it.
  view.inputs[kEarthingMethod].selection = state.method;
  view.inputs[kEarthingIecInputs].shown = !nec;
  view.inputs[kEarthingNecInputs].shown = nec;
  return view;
}

}  // namespace korvane
