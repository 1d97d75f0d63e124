/*
 * Computes a motor's full-load current from its rated power and compares it with the NEC table
 * value. evaluateMotorFlc checks the four typed fields, brings the power to kW and HP, and uses
 * the first for the formula and the second for necLookup. Conductor and breaker figures are built
 * on the table current, not the computed one. The plate is filled only when the input is valid,
 * while label and selections are set on both paths.
 */
#include "calculators/pages/motor_flc_page.h"

#include <cmath>
#include <string>

#include "calculators/calc_format.h"
#include "calculators/calculations/motor_flc.h"

namespace korvane {

namespace {

constexpr double kKwPerHp = 0.7457;
constexpr double kTolerancePercent = 15;

}  // namespace

MotorFlcView evaluateMotorFlc(const MotorFlcState& state) {
  // Phase 1 is the three-phase choice and any other value counts as single-phase. The flag picks
  // the √3 factor, the table and the article together.
  const bool three = state.phase == 1;
  const std::string unit = state.powerUnit == 1 ? "HP" : "kW";

  FieldChecks checks;
  const double entered = checks.require(kMotorRatedPower, state.ratedPower, {FieldRule::above0});
  const double volts = checks.require(kMotorVoltage, state.voltage, {FieldRule::above0});
  const double eta =
      checks.require(kMotorEfficiency, state.efficiency, {FieldRule::above0, FieldRule::atMost1});
  const double pf =
      checks.require(kMotorPowerFactor, state.powerFactor, {FieldRule::above0, FieldRule::atMost1});

  MotorFlcView view;
  if (!checks.ok()) {
    static_cast<CalcView&>(view) =
        CalcView::invalidFields(checks.take(), "All values > 0; η and PF ≤ 1.");
  } else {
    const double kw = state.powerUnit == 1 ? entered * kKwPerHp : entered;
    const double denominator = (three ? std::sqrt(3.0) : 1.0) * volts * eta * pf;
    // For 7.5 kW, three-phase, at 400 V with η 0.9 and PF 0.85, this is 7500/(1.732·400·0.9·0.85)
    // = 14.15 A.
    const double flc = 1000 * kw / denominator;
    const double hp = kw / kKwPerHp;
    const NecFlc table = necLookup(three ? 3 : 1, hp, volts);
    const double it = table.amps;
    // Relative to the table value; a table current of 0 gives 0 and so avoids the division and
    // raises no flag. Against 14 A, a computed 17 A is +21% and flagged, while 12 A is −14% and is
    // not. Exactly 15% is still accepted.
    const double delta = it > 0 ? (flc - it) / it * 100 : 0;
    const bool flagged = std::abs(delta) > kTolerancePercent;
    const std::string article = three ? "430.250" : "430.248";

    CalcResults r;
    // The plus sign of the difference is added by hand. Both sizing tiles scale the table current,
    // so 14 A gives 17.5 A for the conductor and 35 A for the breaker.
    r.tiles = {
        {.label = "Computed FLC",
         .value = fmtFlc(flc),
         .unit = "A",
         .computed = true,
         .note = "from η · PF"},
        {.label = "NEC table FLC",
         .value = fmtFlc(it),
         .unit = "A",
         .computed = true,
         .tone = flagged ? CalcTone::warn : CalcTone::none,
         .note = table.horsepower + " HP @ " + std::to_string(table.volts) + " V · Δ " +
                 (delta >= 0 ? "+" : "") + fmtFlc(delta, 0) + "%"},
        {.label = "Conductor min",
         .value = fmtFlc(1.25 * it),
         .unit = "A",
         .computed = true,
         .note = "125% table (430.22)"},
        {.label = "Breaker screen",
         .value = fmtFlc(2.5 * it),
         .unit = "A",
         .computed = true,
         .note = "250% ITCB max (430.52)"},
    };
    r.method = {
        eqPlain("P = " + fmtFlc(kw, 2) + " kW (" + fmtFlc(hp, 1) + " HP)"),
        joinSpans({eqPlain("I = P / (" + std::string(three ? "√3·V·η·cosφ" : "V·η·cosφ") +
                           ") = " + fmtFlc(1000 * kw, 0) + " / (" + (three ? "1.732·" : "") +
                           numText(volts) + "·" + numText(eta) + "·" + numText(pf) + ") = "),
                   eqBold(fmtFlc(flc) + " A")}),
        joinSpans({eqPlain("NEC " + article + ": " + table.horsepower + " HP @ " +
                           std::to_string(table.volts) + " V → "),
                   eqBold(numText(it) + " A"), eqPlain(" (sizing basis)")}),
        joinSpans(
            {eqPlain("Conductor ≥ 125%·" + numText(it) + " = "), eqBold(fmtFlc(1.25 * it) + " A")}),
        joinSpans({eqPlain("Breaker screen ≤ 250%·" + numText(it) + " = "),
                   eqBold(fmtFlc(2.5 * it) + " A"), eqPlain(" (430.52 ITCB max)")}),
    };
    std::string cite = "Computed I = P/(√3·V·η·cosφ) [3-ph] (IEC). Table NEC " + article +
                       " — use table FLC for conductor/branch sizing (430.6(A)(1)); overload "
                       "uses nameplate FLA (430.32).";
    // Uses the same flag as the warning tone of the table tile, so the colour and its explanation
    // appear together.
    if (flagged) {
      cite +=
          " ⚠ Computed vs table differ >15% — check η, PF, or voltage basis (IEC 400V vs NEC "
          "460V).";
    }
    r.reference = joinSpans({citeLead(), SpanList{Span{cite}}});
    static_cast<CalcView&>(view) = CalcView::showing(std::move(r));
    view.plate = MotorPlate{kw, hp, volts, flc, it, three ? 3 : 1};
  }
  // Must follow both branches, since each assigns a new CalcView and would discard these entries.
  // The label shows the chosen unit even when the input is invalid.
  view.inputs[kMotorRatedPower].label = "Rated power (" + unit + ")";
  view.inputs[kMotorPhase].selection = state.phase;
  view.inputs[kMotorUnit].selection = state.powerUnit;
  return view;
}

}  // namespace korvane
