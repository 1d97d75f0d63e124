/*
 * Evaluates one ground-fault state into the headline, tiles, method lines, reference and drawing
 * that the page shows. evaluateGroundFault chooses the IEC or NEC evaluator by the standard. That
 * evaluator parses the texts and either stops with the bad fields marked or passes the numbers to
 * loopIec or loopNec and formats what comes back. Selections and visibility are set last, because
 * each evaluator replaces the whole CalcView part of the view. Evaluation reads the state without
 * changing it; only pickGroundFaultSystem writes to it.
 */
#include "calculators/pages/ground_fault_page.h"

#include <cmath>
#include <string>

#include "calculators/calc_format.h"
#include "calculators/calculations/ground_fault.h"

namespace korvane {

namespace {

// Resistance change per °C, counted from 20 °C. Here the two values feed the temperature check and
// the printed method line, while loopIec is given only the material name, so its own coefficients
// and the reference text below have to agree with these.
constexpr double kAlphaCu = 0.00393;
constexpr double kAlphaAl = 0.00403;

constexpr char kIecReference[] =
    "BS 7671 411.4 / IEC 60364 — Zs = Ze + (R1+R2); I_fault = U₀/Zs; ADS when Zs ≤ Cmin·U₀/Iₐ "
    "(Cmin 0.95). Iₐ from device (MCB B 5×/C 10×/D 20× In; fuses from curve). R1+R2 to "
    "operating temp (α 0.00393 Cu / 0.00403 Al). Measured-at-ambient limit ≈ 0.8·U₀/Iₐ. TN "
    "0.4/5 s; TT 0.2/1 s.";
// The NEC footer names the fault formula the method used: a three-phase line-to-line voltage
// drives the fault line to ground.
std::string necReference(bool lineToLine) {
  // The explicit std::string is needed: without it the first + would join two character pointers,
  // which does not compile.
  return std::string(
             "NEC 250.4(A)(5) — Zs = Z_transformer + Z_line + Z_EGC + Z_connections; I_fault = ") +
         (lineToLine ? "(V/√3)/Zs" : "V/Zs") +
         ". Conductor R from NEC Ch.9 Table 8 (DC, uncoated, 75°C). Rule of thumb: fault ≥ 5× "
         "breaker for instantaneous trip — confirm vs device curve & AHJ. Reactance/motor "
         "contribution omitted.";
}

// Takes the place of a multiple of In in the device text. It holds no number, so it has to be
// tested before number() reads the device.
constexpr char kCustomDevice[] = "custom";

// Text that does not parse becomes NaN and marks no field. Typed fields that must be valid go
// through FieldChecks instead.
double number(const std::string& text) { return parseField(text).value_or(NAN); }

void evaluateIec(const GroundFaultState& s, GroundFaultView& view) {
  const bool custom = s.device == kCustomDevice;
  const bool aluminium = s.conductor == 1;
  const double alpha = aluminium ? kAlphaAl : kAlphaCu;
  // The checks run before ok() is asked, so one evaluation marks all the bad fields in use and not
  // just the first.
  FieldChecks checks;
  const double u0 = checks.require(kGfU0, s.u0, {FieldRule::above0});
  const double ze = checks.require(kGfZe, s.ze, {FieldRule::atLeast0});
  const double r1r2 = checks.require(kGfR1R2, s.r1r2, {FieldRule::atLeast0});
  const double temp = checks.require(kGfTemp, s.temp, {FieldRule::anyNumber});
  // At or below about −234 °C (copper) the corrected resistance is no longer positive, and a
  // negative loop would pass every check.
  if (std::isfinite(temp) && !(1 + alpha * (temp - 20) > 0)) checks.mark(kGfTemp);
  // Only the field behind the chosen device is checked, so bad text in the other one, which is
  // hidden, cannot block the result. With device "10" and In 32 the current is 10 × 32 = 320 A;
  // with "custom" the entered Ia is used as it stands.
  const double ia = custom ? checks.require(kGfIa, s.ia, {FieldRule::above0})
                           : number(s.device) * checks.require(kGfIn, s.in, {FieldRule::above0});
  if (!checks.ok()) {
    // The cast assigns only the CalcView part. The drawing is a member of GroundFaultView and
    // stays empty, so invalid input draws no loop.
    static_cast<CalcView&>(view) =
        CalcView::invalidFields(checks.take(), "Enter U₀>0, Ze/(R1+R2)≥0, device rating > 0.");
    return;
  }
  const std::string material = aluminium ? "Al" : "Cu";
  // With the initial values R1+R2 is 0.5·(1 + 0.00393·50) = 0.598 Ω at 70 °C, Zs is 0.35 + 0.598 =
  // 0.948 Ω and the fault current is 230/0.948 = 243 A. The design limit is 0.95·230/320 = 0.683
  // Ω, so this loop fails.
  const LoopIecResult r = loopIec(material, u0, ze, r1r2, temp, ia);
  const std::string tempText = fmtN(temp, 0);
  const std::string u0Text = fmtN(u0, 0);
  const std::string iaText = fmtN(ia, 0);

  CalcResults out;
  out.headline = CalcHeadline{
      .label = "Ground fault current",
      .value = fmtN(r.iFault, 0) + " A",
      .valueSize = 32,
      .tone = r.zsOk ? CalcTone::ok : CalcTone::error,
      .notes = {
          joinSpans({hintText("Zs " + fmtN(r.zs, 2) + " Ω vs max " + fmtN(r.zsMax, 2) + " Ω — "),
                     hintBold(r.zsOk ? "PASS ✓" : "FAIL ⚠")}),
          hintText(r.inTime ? "disconnects in time ✓" : "below Iₐ — too slow ⚠")}};
  CalcResultTile verdict{.label = "Verdict",
                         .value = r.zsOk ? "COMPLIES" : "TOO HIGH",
                         .tone = r.zsOk ? CalcTone::ok : CalcTone::error,
                         .valueSize = 16};
  // Iₐ passes !custom because it is a product of two inputs unless the user entered it directly.
  out.tiles = {
      resultTile("Fault current Ief", fmtN(r.iFault, 0), "A", true, "U₀ / Zs"),
      resultTile("Loop Zs", fmtN(r.zs, 2), "Ω", true, "Ze + (R1+R2)"),
      resultTile("Iₐ disconnect", iaText, "A", !custom),
      resultTile("Max Zs (design)", fmtN(r.zsMax, 2), "Ω", true, "Cmin·U₀/Iₐ"),
      resultTile("R1+R2 @" + tempText + "°C", fmtN(r.r1r2Hot, 3), "Ω", true),
      resultTile("Max Zs (measured)", fmtN(r.zsMaxMeasured, 2), "Ω", true, "0.8·U₀/Iₐ"),
      resultTile("Target time", s.disconnectTime, "s", false),
      verdict,
  };
  // These lines print rounded operands next to results taken from the unrounded calculation, so
  // working a line out by hand can differ in the last digit.
  out.method = {
      joinSpans({eqPlain("R1+R2 @" + tempText + "°C = " + fmtN(r1r2, 3) + "·(1+" + numText(alpha) +
                         "·(" + tempText + "-20)) = "),
                 eqBold(fmtN(r.r1r2Hot, 3) + " Ω"), eqPlain(" (" + material + ")")}),
      eqLine("Zs = Ze + (R1+R2) = " + fmtN(ze, 3) + " + " + fmtN(r.r1r2Hot, 3) + " = ",
             fmtN(r.zs, 3) + " Ω"),
      eqLine("I_fault = U₀/Zs = " + u0Text + "/" + fmtN(r.zs, 3) + " = ", fmtN(r.iFault, 0) + " A"),
      joinSpans({eqPlain("Max Zs (design) = Cmin·U₀/Iₐ = 0.95·" + u0Text + "/" + iaText + " = "),
                 eqBold(fmtN(r.zsMax, 3) + " Ω"),
                 eqPlain(std::string(" -> ") + (r.zsOk ? "PASS" : "FAIL"))}),
      eqLine("Max Zs (measured) = 0.8·U₀/Iₐ = 0.8·" + u0Text + "/" + iaText + " = ",
             fmtN(r.zsMaxMeasured, 3) + " Ω"),
  };
  out.reference = joinSpans({citeLead(), plainText(kIecReference)});
  static_cast<CalcView&>(view) = CalcView::showing(std::move(out));
  // Set only on this path, after the checks have passed. The colour follows the same zsOk flag as
  // the headline and the verdict tile, so the three cannot disagree.
  view.drawing = GroundFaultDrawing{r.zs, r.iFault, r.zsOk ? GfLoopColor::ok : GfLoopColor::bad,
                                    "R1", "R2 (CPC)"};
}

void evaluateNec(const GroundFaultState& s, GroundFaultView& view) {
  FieldChecks checks;
  const double pctZ = checks.require(kGfPctZ, s.pctZ, {FieldRule::above0});
  const double length = checks.require(kGfLength, s.length, {FieldRule::above0});
  const double conn = checks.require(kGfConn, s.conn, {FieldRule::atLeast0});
  if (!checks.ok()) {
    static_cast<CalcView&>(view) = CalcView::invalidFields(
        checks.take(), "Enter %Z > 0, length > 0, connection resistance ≥ 0.");
    return;
  }
  // The voltage and the transformer rating are read with number() and not through the checks, so
  // neither can be marked as invalid.
  const double volts = number(s.systemVoltage);
  const LoopNecResult r = loopNec(s.material, s.lineSize, s.egcSize, volts,
                                  number(s.transformerKva), pctZ, length, conn);
  // A breaker that is missing or not above 0 gives no ratio (it is optional, never invalid).
  const std::optional<double> breakerValue = parseField(s.breaker);
  const bool hasRatio = meetsRules(breakerValue, {FieldRule::above0});
  const double breaker = hasRatio ? breakerValue.value_or(0) : 0;
  // The zero stands for "no ratio" and avoids a division by a missing breaker. Code below must
  // test hasRatio before it uses ratio or breaker. The limit itself counts as good: 100 A on a 20
  // A breaker is exactly 5.
  const double ratio = hasRatio ? r.iFault / breaker : 0;
  const bool good = hasRatio && ratio >= 5;
  // A three-phase line-to-line choice drives the fault with its line-to-ground voltage.
  const bool lineToLine = isLineToLineVoltage(volts);
  const std::string voltsText = fmtN(volts, 0);
  const std::string zsText = fmtN(r.zs, 3);
  const std::string iText = fmtN(r.iFault, 0);
  const std::string lineText = fmtN(r.rLine, 3);
  const std::string egcText = fmtN(r.rEgc, 3);
  const std::string ratioText = hasRatio ? fmtN(ratio, 1) : "";

  CalcResults out;
  // Three outcomes, not two: without a breaker there is nothing to judge, so the tone stays
  // neutral. A low ratio is a warning and not an error, as the texts then ask for a look at the
  // device curve.
  CalcHeadline headline{.label = "Ground fault current",
                        .value = iText + " A",
                        .valueSize = 32,
                        .tone = !hasRatio ? CalcTone::none
                                : good    ? CalcTone::ok
                                          : CalcTone::warn,
                        .notes = {joinSpans({hintText("loop Zs "), hintBold(zsText + " Ω")})}};
  if (hasRatio) {
    headline.notes.push_back(
        hintText(ratioText + "× breaker — " + (good ? "fast trip ✓" : "below 5× ⚠")));
  }
  out.headline = std::move(headline);
  // zTx and rConn are in ohms and are multiplied by 1000 for the mΩ tiles, so 0.05 Ω shows as 50
  // mΩ.
  out.tiles = {
      resultTile("Fault current", iText, "A", true, lineToLine ? "V/√3 / Zs" : "V / Zs"),
      resultTile("Loop Zs", zsText, "Ω", true),
      resultTile("Line + EGC", fmtN(r.rLine + r.rEgc, 3), "Ω", true, lineText + "+" + egcText),
      resultTile("Transformer Z", fmtN(r.zTx * 1000, 1), "mΩ", true),
      resultTile("Connections", fmtN(r.rConn * 1000, 0), "mΩ", false),
      resultTile("System V", voltsText, "V", false),
  };
  // Appended here and not in the list above so that the optional tile lands just before Status,
  // which closes the row.
  if (hasRatio)
    out.tiles.push_back(resultTile("Fault ÷ breaker", ratioText, "×", true, "need ≥ 5×"));
  out.tiles.push_back(CalcResultTile{.label = "Status",
                                     .value = !hasRatio ? "—"
                                              : good    ? "GOOD"
                                                        : "REVIEW",
                                     .tone = !hasRatio ? CalcTone::none
                                             : good    ? CalcTone::ok
                                                       : CalcTone::warn,
                                     .valueSize = 16});

  // Looks up the table resistance again for display only; the loop itself was computed by loopNec.
  // A size without an entry gives NaN here and does not stop the evaluation.
  const auto ohms = [&s](const std::string& size) {
    return numText(necOhmsPer1000Ft(s.material, size).value_or(NAN));
  };
  const std::string lengthText = fmtN(length, 0);
  out.method = {
      eqLine("Z_xfmr = (%Z/100)·V²/VA = ", fmtN(r.zTx * 1000, 1) + " mΩ"),
      eqLine("Z_line = " + ohms(s.lineSize) + " Ω/kft × " + lengthText + "/1000 = ",
             lineText + " Ω"),
      eqLine("Z_EGC = " + ohms(s.egcSize) + " Ω/kft × " + lengthText + "/1000 = ", egcText + " Ω"),
      eqLine("Line + EGC = Z_line + Z_EGC = " + lineText + " + " + egcText + " = ",
             fmtN(r.rLine + r.rEgc, 3) + " Ω"),
      eqLine("Z_conn = ", fmtN(r.rConn, 3) + " Ω"),
      joinSpans(
          {eqLine("Zs = Σ = ", zsText + " Ω"),
           eqPlain(lineToLine ? " -> I_fault = (V/√3)/Zs = (" + voltsText + "/√3)/" + zsText + " = "
                              : " -> I_fault = V/Zs = " + voltsText + "/" + zsText + " = "),
           eqBold(iText + " A")}),
  };
  // The ratio lines follow the same condition as the ratio tile and the headline note, so an empty
  // breaker leaves no half-filled formula.
  if (hasRatio) {
    out.method.push_back(
        eqLine("Fault/breaker = I_fault/I_cb = " + iText + "/" + fmtN(breaker, 0) + " = ",
               ratioText + "×"));
    out.method.push_back(eqPlain(std::string("-> ") + (good ? "≥5×, instantaneous trip likely"
                                                            : "<5×, verify device curve")));
  }
  out.reference = joinSpans({citeLead(), plainText(necReference(lineToLine))});
  static_cast<CalcView&>(view) = CalcView::showing(std::move(out));
  view.drawing = GroundFaultDrawing{r.zs, r.iFault, GfLoopColor::neutral, "line", "EGC"};
}

}  // namespace

void pickGroundFaultSystem(GroundFaultState& state, int system) {
  state.system = system;
  // Any system other than kTt gets the TN values. They are written as text because the state holds
  // what the input fields show; R1+R2, the voltage and the device are left alone.
  const bool tt = system == GroundFaultState::kTt;
  state.ze = tt ? "21" : "0.35";
  state.disconnectTime = tt ? "0.2" : "0.4";
}

GroundFaultView evaluateGroundFault(const GroundFaultState& state) {
  GroundFaultView view;
  const bool nec = state.standard == GroundFaultState::kNec;
  if (nec) {
    // The evaluator must run before the inputs below are filled: it assigns a new CalcView, and
    // selections or visibility set earlier would be lost.
    evaluateNec(state, view);
  } else {
    evaluateIec(state, view);
  }
  const bool custom = state.device == kCustomDevice;
  view.inputs[kGfStandard].selection = state.standard;
  view.inputs[kGfSystem].selection = state.system;
  view.inputs[kGfConductor].selection = state.conductor;
  // Hidden inputs keep their texts in the state, so switching the standard back brings the earlier
  // entries with it.
  for (const char* iecOnly : {kGfSystem, kGfConductor, kGfDisconnectTime, kGfIecInputs}) {
    view.inputs[iecOnly].shown = !nec;
  }
  view.inputs[kGfNecInputs].shown = nec;
  // In and Ia exclude each other, matching the field that evaluateIec checks. This is set under
  // both standards.
  view.inputs[kGfIn].shown = !custom;
  view.inputs[kGfIa].shown = custom;
  return view;
}

std::string groundFaultBoxText(double zs, double iFault) {
  return "Zs " + fmtN(zs, 3) + "Ω · " + fmtN(iFault, 0) + " A";
}

}  // namespace korvane
