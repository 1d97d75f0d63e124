/*
 * Evaluates one edit of the page into labels, messages, tiles, method lines and a scaled power
 * triangle. The mode says what the first two fields mean; resolveLoad reduces them, with the
 * voltage, to active power and existing power factor, and pfc sizes the capacitors from there.
 * Invalid fields, an unresolved load and a target that is already met each end the evaluation
 * early. Every exit passes through one helper that sets the field labels and the connection's
 * visibility, so these stay right beside a message too.
 */
#include "calculators/pages/pf_correction_page.h"

#include <algorithm>
#include <cmath>

#include "calculators/calc_format.h"

namespace korvane {

namespace {

constexpr const char* kInvalid = "All values > 0; power factors ≤ 1.";
constexpr const char* kPfAboveOne =
    "Active power exceeds apparent power — check current / impedance / kVA.";
constexpr const char* kUnresolved = "Cannot resolve load — check inputs.";
constexpr const char* kUnity =
    "Load resolves to ~unity PF (cosφ₁ ≈ 1.00) — no reactive power to correct. Re-check the "
    "“Known values” mode and field values.";
constexpr const char* kReference =
    "PF = P/S = cosφ. Qc = P(tanφ₁−tanφ₂). 1-ph C = Qc/(2πf·V²); 3-ph delta C = "
    "Qc/(3·2πf·V_L²), star C = Qc/(2πf·V_L²) — delta needs ⅓ the capacitance. S=V²/|Z| for "
    "impedance input. Caps per IEC 60831 / IEEE 1036; for harmonic loads use detuned reactors "
    "(not modelled).";

// The triangle's limits in design units: the P side at most 320, the Q₁ side at most 160.
constexpr double kMaxP = 320;
constexpr double kMaxQ = 160;
// Caps the scale so that a small load is drawn small: 10 kW takes 32 units rather than the full
// 320.
constexpr double kMaxUnit = 3.2;
// A load of the stated pf at or above this resolves to unity for the user.
constexpr double kUnityPf = 0.999;

// The "pf1" error gets its own wording because the user can act on it; other errors share the
// general one.
CalcMessage messageFor(const std::string& error) {
  return {error == "pf1" ? kPfAboveOne : kUnresolved, false};
}

// The mode's own line of the method; none for "P_PF", whose inputs are P and cosφ₁ already.
std::optional<SpanList> resolveLine(const PfMode& m, const std::string& k, double a, double b,
                                    double v, double pW, double pf) {
  // a, b and v are shown as entered, while the resolved results are rounded to three decimals for
  // cosφ₁ and two for kW.
  const std::string as = numText(a), bs = numText(b), vs = numText(v);
  const std::string pf3 = fmtN(pf, 3);
  const std::string p2 = fmtN(pW / 1000, 2) + " kW";
  if (m.id == "P_Q")
    return eqLine("cosφ₁ = P/√(P²+Q²) = " + as + "/√(" + as + "²+" + bs + "²) = ", pf3);
  if (m.id == "S_PF") return eqLine("P = S·cosφ₁ = " + as + "·" + bs + " = ", p2);
  if (m.id == "VI_PF") {
    return eqLine("P = k·V·I·cosφ₁ = " + k + "·" + vs + "·" + as + "·" + bs + " = ", p2);
  }
  if (m.id == "VI_P") {
    // The k placed after the power is the kilo prefix, whereas the variable k is the phase factor,
    // √3 or 1. With 400 V, 100 A and 50 kW on three phases the line reads 50k/(√3·400·100) =
    // 0.722.
    return eqLine("cosφ₁ = P/(k·V·I) = " + bs + "k/(" + k + "·" + vs + "·" + as + ") = ", pf3);
  }
  // Two steps share this line: S is given as a formula, and the bold result is cosφ₁.
  if (m.id == "VP_Z") return eqLine("S = V²/|Z| = " + vs + "²/" + bs + "; cosφ₁ = P/S = ", pf3);
  return std::nullopt;
}

}  // namespace

const PfMode& pfMode(std::string_view id) {
  const auto it =
      std::find_if(pfModes.begin(), pfModes.end(), [id](const PfMode& m) { return m.id == id; });
  // The result refers into the pfModes table, so nothing is copied; the fallback needs the table
  // to have at least one entry.
  return it != pfModes.end() ? *it : pfModes.front();
}

// Picks the largest scale that respects all three limits, then applies it to each side. For 100 kW
// raised from 0.70 to 0.95, Q₁ is about 102 kVAR, so byP is 3.2 and byQ about 1.57. The smaller
// one wins, giving a P side of about 157 units and a Q₁ side of 160.
PfTriangleDrawing pfTriangleDrawing(double pW, double q1, double q2, double s1, double s2,
                                    double qc) {
  const double pk = pW / 1000;
  // Zero power is replaced by 1 to avoid dividing by zero; the P side then has length 0.
  const double byP = kMaxP / (pk == 0 ? 1 : pk);
  // Without reactive power there is no height to fit, so a fixed scale stands in for the division.
  const double byQ = q1 > 0 ? kMaxQ / (q1 / 1000) : 3;
  PfTriangleDrawing d;
  d.u = std::min({byP, byQ, kMaxUnit});
  d.pLen = std::min(pk * d.u, kMaxP);
  d.q1Len = q1 / 1000 * d.u;
  d.q2Len = q2 / 1000 * d.u;
  d.pLabel = "P " + fmtN(pk, 0) + " kW";
  d.s1Label = "S₁ " + fmtN(s1 / 1000, 0) + "kVA";
  d.s2Label = "S₂ " + fmtN(s2 / 1000, 0) + "kVA";
  d.qcLabel = "Qc " + fmtN(qc / 1000, 0);
  return d;
}

PfView pfCorrectionView(const PfCorrectionState& state, const PfTexts& texts) {
  const PfMode& mode = pfMode(state.mode);
  FieldChecks checks;
  const double a = checks.require(kPfA, texts.a, {FieldRule::above0});
  // The second field is capped at 1 just in modes where it holds a power factor; elsewhere it may
  // be any positive value.
  const double b = mode.bIsPf
                       ? checks.require(kPfB, texts.b, {FieldRule::above0, FieldRule::atMost1})
                       : checks.require(kPfB, texts.b, {FieldRule::above0});
  const double target =
      checks.require(kPfTarget, texts.target, {FieldRule::above0, FieldRule::atMost1});
  const double v = checks.require(kPfVoltage, texts.voltage, {FieldRule::above0});

  PfView view;
  // Replaces the base part first and fills the inputs afterwards, because the assignment would
  // discard labels set earlier. It changes `view` itself and also returns a copy for the early
  // returns.
  const auto withInputs = [&](CalcView base) {
    static_cast<CalcView&>(view) = std::move(base);
    view.inputs[kPfA].label = std::string(mode.aLabel);
    view.inputs[kPfB].label = std::string(mode.bLabel);
    view.inputs[kPfConnection].shown = state.system == 1;
    return view;
  };
  if (!checks.ok()) return withInputs(CalcView::invalidFields(checks.take(), kInvalid));

  const bool three = state.system == 1;
  const std::string phases = three ? "3" : "1";
  const std::string connection = state.connection == 1 ? "star" : "delta";
  // The step count and frequency skip the field checks. std::stoi and std::stod throw on text that
  // doesn't start with a number, so the state must hold texts such as "4" and "50", and the step
  // count must not be zero because it divides Qc.
  const int steps = std::stoi(state.steps);
  const double f = std::stod(state.frequency);

  const ResolvedLoad load = resolveLoad(mode.id, phases, a, b, v);
  if (load.error) {
    CalcView message;
    message.message = messageFor(*load.error);
    return withInputs(std::move(message));
  }
  const double pW = *load.pW;
  const double pf1 = *load.pf;
  // Written as a negation so that an equal or NaN power factor also stops here. kUnityPf just
  // selects the wording: a load at 0.9995 with a target of 1 still goes on to be corrected.
  if (!(target > pf1)) {
    return withInputs(CalcView::guidance(
        pf1 >= kUnityPf ? kUnity
                        : "Existing PF (cosφ₁ = " + fmtN(pf1, 3) +
                              ") already meets or exceeds the target — no correction needed."));
  }

  const PfcResult r = pfc(phases, connection, pW, pf1, target, v, f);
  // P and V are unchanged by the correction, so the currents relate as cosφ₁/cosφ₂: 0.70/0.95 =
  // 0.737, a reduction of 26%.
  const double reduction = (1 - r.i2 / r.i1) * 100;
  // Converts var to kVAR per switched step: 69.15 kVAR over 4 steps is 17.3 each.
  const double perStage = r.qc / steps / 1000;
  const std::string stepsText = std::to_string(steps);

  CalcResults res;
  // The computed flags of P and cosφ₁ follow the mode, so a value the user typed isn't presented
  // as a result.
  res.tiles = {
      resultTile("Required kVAR", fmtN(r.qc / 1000, 1), "kVAR", true),
      resultTile("Capacitor / phase", fmtN(r.cPerPhase * 1e6, 1), "µF", true,
                 three ? connection : "1-ph"),
      resultTile("Existing PF (cosφ₁)", fmtN(pf1, 3), "", !mode.pfEntered,
                 mode.pfEntered ? "entered" : "resolved"),
      resultTile("Active power P", fmtN(pW / 1000, 1), "kW", !mode.pEntered),
      resultTile("Cap current", fmtN(r.ic, 1), "A", true),
      resultTile("Per stage (" + stepsText + ")", fmtN(perStage, 1), "kVAR", true),
      resultTile("kVA before → after", fmtN(r.s1 / 1000, 1) + "→" + fmtN(r.s2 / 1000, 1), "kVA",
                 true),
      resultTile("Line I (−" + fmtN(reduction, 0) + "%)", fmtN(r.i1, 0) + "→" + fmtN(r.i2, 0), "A",
                 true),
  };

  const std::string k = three ? "√3" : "1";
  const std::string vs = numText(v);
  const std::string p1 = fmtN(pW / 1000, 1);
  // Just the formula's text is chosen here; the numbers come from pfc, so the two must be kept in
  // step. At 69.15 kVAR, 400 V and 50 Hz the delta formula gives about 459 µF and the star formula
  // three times that.
  const std::string cFormula = !three                  ? "Qc/(2πf·V²)"
                               : connection == "delta" ? "Qc/(3·2πf·V_L²)"
                                                       : "Qc/(2πf·V_L²)";
  const std::string icFormula = !three ? "Qc/V" : connection == "delta" ? "Qc/(3·V)" : "Qc/(√3·V)";
  res.method.push_back(joinSpans(
      {eqPlain("Resolved load: P = "), eqBold(fmtN(pW / 1000, 2) + " kW"), eqPlain(", cosφ₁ = "),
       eqBold(fmtN(pf1, 3)),
       eqPlain(" (from “" + std::string(mode.aLabel) + " / " + std::string(mode.bLabel) + "”)")}));
  // A mode whose inputs are already P and cosφ₁ has no line of its own, so the method goes
  // straight on to Qc.
  if (auto line = resolveLine(mode, k, a, b, v, pW, pf1)) res.method.push_back(std::move(*line));
  res.method.push_back(eqLine(
      "Qc = P·(tanφ₁ - tanφ₂) = " + p1 + "·(" + fmtN(r.tan1, 3) + " - " + fmtN(r.tan2, 3) + ") = ",
      fmtN(r.qc / 1000, 2) + " kVAR"));
  res.method.push_back(
      joinSpans({eqPlain("C = " + cFormula + " = "), eqBold(fmtN(r.cPerPhase * 1e6, 1) + " µF"),
                 eqPlain(" per phase")}));
  res.method.push_back(
      eqLine("S₁ = P/cosφ₁ = " + p1 + "/" + fmtN(pf1, 3) + " = ", fmtN(r.s1 / 1000, 1) + " kVA"));
  res.method.push_back(eqLine("S₂ = P/cosφ₂ = " + p1 + "/" + fmtN(target, 3) + " = ",
                              fmtN(r.s2 / 1000, 1) + " kVA"));
  // Operands are rounded for display while the result comes from full precision, so recalculating
  // by hand may differ in the last digit.
  res.method.push_back(
      eqLine("I₁ = S₁/(k·V) = " + fmtN(r.s1 / 1000, 1) + "k/(" + k + "·" + vs + ") = ",
             fmtN(r.i1, 1) + " A"));
  res.method.push_back(
      eqLine("I₂ = S₂/(k·V) = " + fmtN(r.s2 / 1000, 1) + "k/(" + k + "·" + vs + ") = ",
             fmtN(r.i2, 1) + " A"));
  res.method.push_back(eqLine("Ic = " + icFormula + " = ", fmtN(r.ic, 1) + " A"));
  res.method.push_back(
      eqLine("Per stage = Qc/steps = " + fmtN(r.qc / 1000, 1) + "/" + stepsText + " = ",
             fmtN(perStage, 1) + " kVAR"));
  res.method.push_back(eqLine(
      "Reduction = (1 - I₂/I₁)·100 = (1 - " + fmtN(r.i2, 1) + "/" + fmtN(r.i1, 1) + ")·100 = ",
      fmtN(reduction, 0) + "%"));
  res.reference = joinSpans({citeLead(), SpanList{{kReference, SpanRole::plain}}});

  // The returned copy is dropped on purpose, as the helper has already updated `view`; the
  // triangle is then added to that same object.
  withInputs(CalcView::showing(std::move(res)));
  view.triangle = pfTriangleDrawing(pW, r.q1, r.q2, r.s1, r.s2, r.qc);
  return view;
}

}  // namespace korvane
