/*
 * Turns the chosen options and typed texts of a UPS sizing into everything the page shows. The
 * texts are checked first, and a failed check ends the evaluation with the marked fields and one
 * message. Valid input goes to ups(), which either reports that no module fits, leaving just a
 * message, or returns figures that are formatted into the headline, tiles and method lines. The
 * load percentage is filled in on that last path alone; upsLoadLevel turns such a percentage into
 * the bar's colour step.
 */
#include "calculators/pages/ups_sizing_page.h"

#include <cmath>

#include "calculators/calc_format.h"
#include "calculators/calculations/ups_sizing.h"

namespace korvane {

namespace {

constexpr const char* kInvalid = "Load & qty > 0; PF 0–1; utilisation 1–100%.";
constexpr const char* kNoStandardModule =
    "Required capacity exceeds the largest standard module (800 kVA) — enter a module size.";
constexpr const char* kModuleTooSmall =
    "Module size too small for this load — enter a larger module.";
constexpr const char* kReference =
    "VA = W / PF; size so design load ≤ target utilisation (≈80% leaves headroom). Redundancy: N "
    "(no spare), N+1 (one extra module), 2N (full duplication). Modern online UPS output PF ≈ "
    "1.0; legacy 0.8–0.9. Confirm crest factor, inrush, and battery autonomy separately (see "
    "Battery Backup).";

}  // namespace

// Both thresholds are exclusive, so exactly 80 is still ok and exactly 90 is still high. The
// higher one is tested first because a load of 95 also passes the test against 80.
UpsLoadLevel upsLoadLevel(double loadPct) {
  if (loadPct > 90) return UpsLoadLevel::over;
  if (loadPct > 80) return UpsLoadLevel::high;
  return UpsLoadLevel::ok;
}

UpsView upsSizingView(const UpsSizingState& state, const UpsTexts& texts) {
  // Decides whether the power factor is a required field and, further down, whether the method
  // line shows a division by it.
  const bool watts = state.unit == "kW" || state.unit == "W";
  FieldChecks checks;
  const double load = checks.require("load", texts.load, {FieldRule::above0});
  // In VA the factor divides nothing: it is read as typed (NaN for text) and never marked.
  const double pf = watts ? checks.require("pf", texts.pf, {FieldRule::above0, FieldRule::atMost1})
                          : parseField(texts.pf).value_or(1);
  const double qty = checks.require("qty", texts.qty, {FieldRule::above0});
  const double growth = checks.require("growth", texts.growth, {FieldRule::atLeast0});
  const double util = checks.require("util", texts.util, {FieldRule::above0, FieldRule::atMost100});
  // Anything but a number above 0 asks for a standard size.
  const double module = parseField(texts.module).value_or(0);
  // Kept as a flag because it picks both the failure message and the module tile's label: a typed
  // size that fails calls for a larger one, an automatic search that fails calls for typing one.
  const bool specified = module > 0;

  UpsView view;
  if (!checks.ok()) {
    // The cast assigns the CalcView part only, so loadPct stays empty and the bar has no
    // percentage to draw.
    static_cast<CalcView&>(view) = CalcView::invalidFields(checks.take(), kInvalid);
    return view;
  }

  // The three lookups are not range-checked: both indices must lie within 0 to 2. The key goes to
  // ups() and is also printed in the texts below.
  const std::string key = UpsSizingState::kRedundancyKeys[state.redundancy];
  const double outPf = UpsSizingState::kOutputPfs[state.outputPf];
  const std::string outPfText = UpsSizingState::kOutputPfLabels[state.outputPf];
  const UpsResult r = ups(state.unit, key, load, pf, qty, growth, util, outPf, module);
  if (r.noModule) {
    view.message = CalcMessage{specified ? kModuleTooSmall : kNoStandardModule, false};
    return view;
  }

  // Each figure is formatted once and reused, so the headline, tiles and method lines agree digit
  // for digit. Results in VA and W are divided by 1000 for display, while moduleKva is already in
  // kVA.
  const std::string installed = std::to_string(r.installed);
  const std::string active = std::to_string(r.active);
  const std::string design1 = fmtN(r.designVa / 1000, 1);
  const std::string required1 = fmtN(r.requiredVa / 1000, 1);
  const std::string connected1 = fmtN(r.connectedVa / 1000, 1);
  const std::string system0 = fmtN(r.systemVa / 1000, 0);
  const std::string module0 = fmtN(r.moduleKva, 0);
  const std::string load0 = fmtN(r.loadPct, 0);
  const std::string deliver1 = fmtN(r.deliverableW / 1000, 1);
  const std::string util0 = fmtN(util, 0);

  CalcResults res;
  res.headline = CalcHeadline{
      .label = "Recommended UPS (per module)",
      .value = fmtN(r.moduleKva, 1) + " kVA",
      .valueSize = 30,
      .notes = {
          hintText(installed + " module(s) · " + key + " · system " + system0 + " kVA"),
          hintText("load " + load0 + "% · delivers " + deliver1 + " kW @ " + outPfText + " PF")}};
  res.tiles = {
      resultTile("Connected VA", connected1, "kVA", true, fmtN(r.connectedW / 1000, 1) + " kW"),
      resultTile("Design VA (+growth)", design1, "kVA", true),
      resultTile("Required VA @" + util0 + "%", required1, "kVA", true),
      resultTile(specified ? "Module (specified)" : "UPS module", module0, "kVA", !specified),
      resultTile("Modules (" + key + ")", installed, "", true, active + " active"),
      resultTile("System VA", system0, "kVA", true),
      resultTile("Load on UPS", load0, "%", true),
      resultTile("Deliverable", deliver1, "kW", true, "×" + outPfText + " PF"),
  };

  // The method line divides watts, so 8 kW is written as 8000. A load in kVA passes through
  // unscaled, which does no harm because the text then reads "as entered" and leaves loadW out.
  const double loadW = state.unit == "kW" ? load * 1000 : load;
  const std::string source =
      watts ? "W/PF = " + fmtN(loadW, 0) + "/" + fmtN(pf, 2) : std::string("as entered");
  // Following the printed steps with the initial texts: 8000 / 0.9 is about 8889 VA, times 1 unit
  // and 1.2 for growth gives about 10.7 kVA of design load, and holding that to 80% utilisation
  // requires about 13.3 kVA.
  res.method = {
      eqLine("VA = " + source + " = " + fmtN(r.va, 0) + " VA ×" + fmtN(qty, 0) + " = ",
             connected1 + " kVA"),
      eqLine("Design = ×(1+" + fmtN(growth, 0) + "%) = " + design1 + " kVA; required @ " + util0 +
                 "% util = ",
             required1 + " kVA"),
      joinSpans(
          {eqPlain("-> module " + module0 + " kVA, " + key + " -> " + installed + " modules = "),
           eqBold(system0 + " kVA"), eqPlain(" system")}),
      eqLine("Load on UPS = design / (module × active) = " + design1 + "/(" + module0 + "×" +
                 active + ") = ",
             load0 + "%"),
      eqLine("Deliverable = module × output PF = " + module0 + " × " + outPfText + " = ",
             deliver1 + " kW"),
  };
  res.reference = joinSpans({citeLead(), SpanList{{kReference, SpanRole::plain}}});

  static_cast<CalcView&>(view) = CalcView::showing(std::move(res));
  view.loadPct = r.loadPct;
  return view;
}

}  // namespace korvane
