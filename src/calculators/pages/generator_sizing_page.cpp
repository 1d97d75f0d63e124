/*
 * Sizes a generator set from its running load, largest motor, margin and site conditions, and
 * writes out the working. The texts are checked first, then load and motor are converted to the
 * units gensize takes, and its result is bundled with the inputs into one Sizing. The headline,
 * tiles, method lines and bars all read that same result, so they agree with each other. Any
 * choice that belongs in the inputs is written after the CalcView part is assigned, since the
 * assignment replaces it.
 */
#include "calculators/pages/generator_sizing_page.h"

#include <cctype>

#include "calculators/calc_format.h"
#include "calculators/calculations/generator_sizing.h"
#include "engine/number_text.h"

namespace korvane {

namespace {

constexpr const char* kInvalid = "Running load & PF > 0; motor/altitude ≥ 0.";
constexpr const char* kReference =
    "Size = max(running kVA + margin, step/transient kVA) ÷ site factor ÷ rating ceiling. Motor "
    "start kVA ≈ motor running kVA × LRC multiple (DOL ~6×, star-delta ~3×, soft-start ~2.5×, "
    "VFD ~1.5×); the start PF sets only its real-power part. Altitude derate ~3%/300 m above 150 "
    "m; temperature ~1%/5.5°C above 25°C "
    "(engine/site dependent). ISO 8528 ratings: ESP standby (max load, varying), PRP prime "
    "(unlimited h, avg ≤70–80%), COP continuous (constant). Verify allowable voltage dip and "
    "step-load curve with vendor.";
// The method line for horsepower spells this factor out as text, so a change here must be made
// there too. The same holds for the 0.8 below, which is also written in the genset kW line and
// tile.
constexpr double kHpToKw = 0.7457;
// The genset's kW at the usual nameplate power factor.
constexpr double kGensetPf = 0.8;

std::string upper(std::string_view key) {
  std::string out(key);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char can hold.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The numbers one sizing works with, beside the routine's result.
struct Sizing {
  // These two refer to rows of the shared tables rather than copies. The struct is filled by
  // position and most members are doubles, so a changed order here would still compile while
  // mixing up values; keep the initialiser in step.
  const GenStartMethod& method;
  const GenRatingCeiling& rating;
  double loadKw;
  double pf;
  double margin;
  double motor;  // as entered
  double motorKw;
  double altitude;
  double temp;
  double withMargin;
  GenResult g;
};

SpanList motorStartLine(const Sizing& s) {
  // A multiple of 0 marks a method without a motor start. The exact comparison works because the
  // value is read straight from the table, not calculated.
  if (s.method.startMult == 0) {
    return joinSpans({eqLine("motor start kVA = ", "0 kVA"), eqPlain(" (no motor start)")});
  }
  return joinSpans({eqLine("motor start kVA = largest-motor kVA × LRC mult = " +
                               fmtN(s.g.motorKva, 1) + " × " + fmtN(s.method.startMult, 1) + " = ",
                           fmtN(s.g.startKva, 0) + " kVA"),
                    eqPlain(" (at PF_start " + fmtN(s.method.startPf, 2) + ")")});
}

// Builds the working in calculation order. The lines for converting load and horsepower appear
// only when those units were entered, so the number of lines varies. Figures are printed rounded
// but come from unrounded values, so redoing the sum from the printed ones can differ slightly.
std::vector<SpanList> methodLines(const Sizing& s, const GeneratorSizingState& state) {
  const GenResult& g = s.g;
  const bool kvaMotor = state.motorUnit == "kVA";
  const std::string run0 = fmtN(g.runKva, 0);
  const std::string margin0 = fmtN(s.withMargin, 0);
  const std::string motorKva1 = fmtN(g.motorKva, 1) + " kVA";
  const std::string pf2 = fmtN(s.pf, 2);
  std::vector<SpanList> lines;
  if (state.loadUnit == "kW") {
    lines.push_back(
        eqLine("Running kVA = kW/PF = " + fmtN(s.loadKw, 0) + "/" + pf2 + " = ", run0 + " kVA"));
  }
  lines.push_back(eqLine("Running + margin = running × (1 + margin) = " + run0 + " × (1 + " +
                             fmtN(s.margin, 0) + "%) = ",
                         margin0 + " kVA"));
  if (state.motorUnit == "HP") {
    lines.push_back(eqLine("motor kW = HP × 0.7457 = " + fmtN(s.motor, 1) + " × 0.7457 = ",
                           fmtN(s.motorKw, 1) + " kW"));
  }
  lines.push_back(kvaMotor ? eqLine("largest-motor kVA = entered = ", motorKva1)
                           : eqLine("largest-motor kVA = motorkW / PF = " + fmtN(s.motorKw, 1) +
                                        " / " + pf2 + " = ",
                                    motorKva1));
  lines.push_back(motorStartLine(s));
  // The largest motor's running kVA is taken out before its starting kVA is added, or it would
  // count twice. With 125 kVA running, a 37.5 kVA motor and a multiple of 6, the step is 87.5 +
  // 225 = 312.5 kVA.
  lines.push_back(eqLine("Step demand = (running - largest-motor kVA) + start = (" + run0 + " - " +
                             fmtN(g.motorKva, 1) + ") + " + fmtN(g.startKva, 0) + " = " +
                             fmtN(g.stepKva, 1) + " -> ",
                         fmtN(g.stepKva, 0) + " kVA"));
  // The 150 m threshold here, like the 25°C one below, only picks the wording; the percentage
  // comes from gensize. Both must match the limits used there, or the line would print 0% beside a
  // site factor that says otherwise. By the printed formula, 450 m gives 3%.
  lines.push_back(s.altitude > 150 ? eqLine("altitude derate = 3%/300m >150m = min(0.5, 0.03·((" +
                                                fmtN(s.altitude, 0) + "-150)/300)) = ",
                                            fmtN(g.altDerate * 100, 1) + "%")
                                   : joinSpans({eqLine("altitude derate = ", "0%"),
                                                eqPlain(" (alt ≤150 m; cap 50%)")}));
  lines.push_back(s.temp > 25
                      ? eqLine("temp derate = 1%/5.5°C >25°C = min(0.4, 0.01·((" + fmtN(s.temp, 0) +
                                   "-25)/5.5)) = ",
                               fmtN(g.tempDerate * 100, 1) + "%")
                      : joinSpans({eqLine("temp derate = ", "0%"), eqPlain(" (≤25°C; cap 40%)")}));
  lines.push_back(eqLine("Site factor = (1 - altDer)·(1 - tempDer) = (1 - " + fmtN(g.altDerate, 3) +
                             ")·(1 - " + fmtN(g.tempDerate, 3) + ") = ",
                         fmtN(g.siteFactor, 3)));
  // Dividing by the site factor and the ceiling raises the demand to a sea-level rating. A demand
  // of 312.5 kVA at a site factor of 0.95 and a ceiling of 1 needs about 329 kVA. An empty
  // standard size is worded as above 2500 kVA.
  lines.push_back(
      joinSpans({eqLine("Required = max(running+margin, step) / siteFactor / ceiling = max(" +
                            margin0 + ", " + fmtN(g.stepKva, 0) + ") / " + fmtN(g.siteFactor, 3) +
                            " / " + doubleText(s.rating.ceiling) + " = ",
                        fmtN(g.requiredKva, 0) + " kVA"),
                 eqPlain(g.stdKva ? " -> " + fmtN(*g.stdKva, 0) + " kVA" : " -> >2500 kVA")}));
  // Left out when no standard size is large enough, since there is no rating to convert.
  if (g.stdKva) {
    lines.push_back(eqLine("Genset kW = rec × 0.8 PF = " + fmtN(*g.stdKva, 0) + " × 0.8 = ",
                           fmtN(*g.stdKva * kGensetPf, 0) + " kW"));
  }
  return lines;
}

}  // namespace

GeneratorSizingView generatorSizingView(const GeneratorSizingState& state,
                                        const GenSizingTexts& texts) {
  FieldChecks checks;
  const double run = checks.require(kGenRun.key, texts.run, {FieldRule::above0});
  const double pf = checks.require(kGenPf.key, texts.pf, {FieldRule::above0, FieldRule::atMost1});
  const double margin = checks.require(kGenMargin.key, texts.margin, {FieldRule::atLeast0});
  const double motor = checks.require(kGenMotor.key, texts.motor, {FieldRule::atLeast0});
  const double altitude = checks.require(kGenAltitude.key, texts.altitude, {FieldRule::atLeast0});
  // Temperature may be zero or negative; a value of 25°C or less is worded as no derating.
  const double temp = checks.require(kGenTemp.key, texts.temp, {FieldRule::anyNumber});

  GeneratorSizingView view;
  if (!checks.ok()) {
    static_cast<CalcView&>(view) = CalcView::invalidFields(checks.take(), kInvalid);
    // The rating choice has to be set on this path as well, so the toggle keeps its selection
    // while a field is invalid.
    view.inputs[kGenRatingChoice].selection = state.rating;
    return view;
  }

  const GenStartMethod& method = genStartMethods.at(state.startMethod);
  const GenRatingCeiling& rating = genRatingCeilings.at(state.rating);
  const bool kwLoad = state.loadUnit == "kW";
  const bool kvaMotor = state.motorUnit == "kVA";
  // Load is held in both units whichever was entered: 100 kW at 0.8 is 125 kVA, and 100 kVA is 80
  // kW. The division relies on the power factor having passed its above-zero check.
  const double loadKw = kwLoad ? run : run * pf;
  const double runKva = kwLoad ? run / pf : run;
  const double motorKw = state.motorUnit == "HP" ? motor * kHpToKw : motor;
  // A motor entered in kVA is passed on as such, and an empty optional tells gensize that there is
  // none. In that case motorKw merely repeats the entered number, and the method lines do not
  // print it.
  const GenResult g = gensize(rating.key, kvaMotor ? std::optional<double>(motor) : std::nullopt,
                              runKva, pf, margin, motorKw, method.startMult, altitude, temp);
  // The margin is a percentage, so 20 on 125 kVA running gives 1.2 × 125 = 150 kVA.
  const Sizing s{method, rating,  loadKw,   pf,   margin,
                 motor,  motorKw, altitude, temp, (margin / 100 + 1) * g.runKva,
                 g};
  const std::string key = upper(rating.key);
  const std::string noSize = "—";

  CalcResults r;
  r.headline = CalcHeadline{
      .label = "Recommended generator",
      .value = g.stdKva ? fmtN(*g.stdKva, 0) + " kVA" : ">2500 kVA",
      .valueSize = 30,
      .notes = {hintText("required " + fmtN(g.requiredKva, 0) + " kVA (sea-level rating)"),
                joinSpans({hintText("governed by "),
                           hintBold(g.startGoverns ? "motor starting" : "running + margin"),
                           hintText(" · " + key)})}};
  // Built ahead of the list because its value size is changed before it is copied in.
  CalcResultTile basis =
      resultTile("Rating basis", key, "", false, "×" + doubleText(rating.ceiling) + " ceiling");
  basis.valueSize = 16;
  // Running kVA is flagged as computed only for a load in kW; a load in kVA is the user's own
  // figure.
  r.tiles = {
      resultTile("Running kVA", fmtN(g.runKva, 0), "kVA", kwLoad,
                 fmtN(loadKw, 0) + " kW @ " + fmtN(pf, 2)),
      resultTile("Running + margin", fmtN(s.withMargin, 0), "kVA", true),
      resultTile("Step (motor start)", fmtN(g.stepKva, 0), "kVA", true,
                 "start " + fmtN(g.startKva, 0) + " kVA"),
      resultTile(
          "Site factor", fmtN(g.siteFactor * 100, 0), "%", true,
          "alt -" + fmtN(g.altDerate * 100, 0) + "% · temp -" + fmtN(g.tempDerate * 100, 0) + "%"),
      resultTile("Required (sea-level)", fmtN(g.requiredKva, 0), "kVA", true),
      resultTile("Standard genset", g.stdKva ? fmtN(*g.stdKva, 0) : noSize, "kVA", true),
      basis,
      resultTile("Genset kW", g.stdKva ? fmtN(*g.stdKva * kGensetPf, 0) : noSize, "kW", true,
                 "@0.8 PF"),
  };
  r.method = methodLines(s, state);
  r.reference = joinSpans({citeLead(), SpanList{{kReference, SpanRole::plain}}});

  static_cast<CalcView&>(view) = CalcView::showing(std::move(r));
  view.inputs[kGenRatingChoice].selection = state.rating;
  // A missing standard size becomes 0 here, so the drawing must read 0 as no genset bar value
  // rather than as a rating.
  view.bars = GenBars{g.runKva, s.withMargin, g.stepKva, g.stdKva.value_or(0)};
  return view;
}

}  // namespace korvane
