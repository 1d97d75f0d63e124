/*
 * Computes real, reactive and apparent power and the phase angle from voltage, current and power
 * factor, for one or three phases. All three fields must hold usable numbers; otherwise the view
 * carries the bad field ids and a message, and no drawing. On either path the phase selection and
 * voltage label are written last, so the base assignment can't erase them.
 */
#include "calculators/pages/power_page.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calculators/calc_format.h"
#include "calculators/calculations/power.h"

namespace korvane {

// Folding an empty field into NaN lets the finite check in evaluatePower reject missing and
// unreadable input alike.
double parsePowerField(std::string_view text) {
  return parseField(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

PowerView evaluatePower(const PowerState& state) {
  const bool three = state.phase == 1;
  const double v = parsePowerField(state.voltage);
  const double i = parsePowerField(state.current);
  const double pf = parsePowerField(state.powerFactor);
  std::set<std::string> bad;
  if (!std::isfinite(v) || v < 0) bad.insert(kPowerVoltageId);
  if (!std::isfinite(i) || i < 0) bad.insert(kPowerCurrentId);
  // The range includes both ends: 0 is a purely reactive load and 1 a purely resistive one.
  if (!std::isfinite(pf) || pf < 0 || pf > 1) bad.insert(kPowerPfId);

  PowerView view;
  if (!bad.empty()) {
    // A power factor above 1 takes precedence in the message even if the voltage or current is bad
    // as well.
    static_cast<CalcView&>(view) = CalcView::invalidFields(
        std::move(bad), !std::isnan(pf) && pf > 1 ? "Power factor cannot exceed 1."
                                                  : "Enter valid non-negative numbers.");
  } else {
    const PowerResult r = powerFromVi(three ? 3 : 1, v, i, pf);
    // Used by both the Q line and the triangle, so they agree; a power factor of 0.8 gives 0.6.
    const double sinPhi = std::sqrt(std::max(0.0, 1 - pf * pf));
    // Each power is scaled on its own, so S, P and Q may carry different prefixes and each needs
    // its own unit text.
    const KiloScaled s = scaleKilo(r.s), p = scaleKilo(r.p), q = scaleKilo(r.q);
    const std::string sUnit = std::string(s.prefix) + "VA";
    const std::string pUnit = std::string(p.prefix) + "W";
    const std::string qUnit = std::string(q.prefix) + "VAR";
    const std::string S = fmtN(s.value), P = fmtN(p.value), Q = fmtN(q.value);
    const std::string phi = fmtN(r.phi);

    CalcResults res;
    res.tiles = {{.label = "Real Power P", .value = P, .unit = pUnit, .computed = true},
                 {.label = "Reactive Q", .value = Q, .unit = qUnit, .computed = true},
                 {.label = "Apparent S", .value = S, .unit = sUnit, .computed = true},
                 {.label = "Phase angle φ", .value = phi, .unit = "°", .computed = true}};
    // Shared by both phase variants: 400 V and 10 A make S = √3·400·10, about 6928 VA, on three
    // phases and 4000 VA on one.
    const std::string operands = numText(v) + "·" + numText(i) + " = ";
    res.method = {
        joinSpans({eqPlain(three ? "S = √3·Vʟ·I = √3·" + operands : "S = V·I = " + operands),
                   eqBold(S + " " + sUnit)}),
        joinSpans(
            {eqPlain("P = S·cosφ = " + S + "·" + numText(pf) + " = "), eqBold(P + " " + pUnit)}),
        joinSpans({eqPlain("Q = S·sinφ = " + S + "·" + fixedText(sinPhi, 3) + " = "),
                   eqBold(Q + " " + qUnit)}),
        joinSpans({eqPlain("φ = acos(" + numText(pf) + ") = "), eqBold(phi + "°"),
                   eqPlain("   (check: P²+Q² = S²)")}),
    };
    res.reference = joinSpans(
        {citeLead(),
         hintText(three ? "Balanced 3-phase: P = √3·Vʟ·Iʟ·cosφ, S = √3·Vʟ·Iʟ. Power triangle: "
                          "S² = P² + Q²."
                        : "Single-phase: P = V·I·cosφ, S = V·I. Power triangle: S² = P² + Q².")});
    static_cast<CalcView&>(view) = CalcView::showing(std::move(res));
    view.drawing = PowerView::Drawing{pf, sinPhi};
  }
  view.inputs[kPowerPhaseId].selection = state.phase;
  view.inputs[kPowerVoltageId].label = three ? "Line Voltage (V)" : "Voltage (V)";
  return view;
}

}  // namespace korvane
