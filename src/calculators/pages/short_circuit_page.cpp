/*
 * Evaluates one edit of the short-circuit page into input states, results, method lines, reference
 * and drawing. The input selections are set first, then the fields are checked, and a failure
 * returns before anything is calculated. Valid numbers are converted to base units for
 * shortCircuit, whose result is formatted back into kA and mΩ. The chosen fault decides the
 * headline and the drawing, while the tiles stay the same for each fault. The method lines print
 * formulas as text beside calculated values, so they must follow shortCircuit's own formulas.
 */
#include "calculators/pages/short_circuit_page.h"

#include <cmath>
#include <string>

#include "calculators/calc_format.h"
#include "calculators/calculations/short_circuit.h"

namespace korvane {

namespace {

std::string kA(double amps, int digits) { return fmtN(amps / 1000, digits); }
std::string mOhm(double ohms, int digits) { return fmtN(ohms * 1000, digits); }

}  // namespace

ShortCircuitView evaluateShortCircuit(const ShortCircuitState& s) {
  ShortCircuitView view;
  const bool lineGround = s.fault == ShortCircuitState::kLineGround;
  view.inputs[kScLevel].selection = s.level;
  view.inputs[kScFault].selection = s.fault;
  view.inputs[kScBasis].selection = s.basis;
  // Shown for a line-to-ground fault alone. This and the selections are set before the checks, so
  // a refused edit still returns the right input states.
  view.inputs[kScZ0Ratio].shown = lineGround;

  FieldChecks checks;
  const double un = checks.require(kScUn, s.un, {FieldRule::above0});
  const double sn = checks.require(kScSn, s.sn, {FieldRule::above0});
  const double uk = checks.require(kScUk, s.uk, {FieldRule::above0});
  const double pcu = checks.require(kScPcu, s.pcu, {FieldRule::above0});
  const double grid = checks.require(kScGrid, s.grid, {FieldRule::atLeast0});
  // Hidden, the ratio only matters for the line-to-ground current, which is not shown.
  const double z0Ratio = lineGround ? checks.require(kScZ0Ratio, s.z0Ratio, {FieldRule::atLeast0})
                                    : parseField(s.z0Ratio).value_or(1);
  const double rc = checks.require(kScR, s.r, {FieldRule::atLeast0});
  const double xc = checks.require(kScX, s.x, {FieldRule::atLeast0});
  if (!checks.ok()) {
    view.invalid = checks.take();
    view.message = CalcMessage{"Voltage, Sn, uk, Pcu must be > 0; grid/cable ≥ 0."};
    return view;
  }
  // Index 0 means low voltage and the maximum basis; any other index means medium voltage or the
  // minimum basis. The same two flags later word the reference, which keeps it in line with the
  // calculation.
  const bool mv = s.level != 0;
  const bool min = s.basis != 0;
  // Scales the page's units to volts, VA, watts and ohms: a typed Sn of 630 becomes 630000 VA, and
  // a cable resistance of 5 mΩ becomes 0.005 Ω. The grid level is multiplied by a million, and 0
  // is allowed, which the method lines describe as an infinite bus.
  const ScResult r = shortCircuit(ScInput{.level = mv ? "mv" : "lv",
                                          .basis = min ? "min" : "max",
                                          .un = un,
                                          .skVa = grid * 1e6,
                                          .uk = uk,
                                          .snVa = sn * 1000,
                                          .pcuW = pcu * 1000,
                                          .rCable = rc / 1000,
                                          .xCable = xc / 1000,
                                          .z0Ratio = z0Ratio});
  // A fault that is neither line-to-line nor line-to-ground falls through to the three-phase
  // current. The label below repeats the same choice and must change with it.
  const double shown = s.fault == ShortCircuitState::kLineLine ? r.ik2 : lineGround ? r.ik1 : r.ik3;
  const std::string label = s.fault == ShortCircuitState::kLineLine ? "Ik L-L"
                            : lineGround                            ? "Ik L-G"
                                                                    : "Ik″ 3-phase";
  const std::string cText = numText(r.c);
  const std::string unText = fmtN(un, 0);

  CalcResults out;
  out.headline = CalcHeadline{
      .label = label,
      .value = kA(shown, 1) + " kA",
      .valueSize = 34,
      .notes = {joinSpans({hintText("peak iₚ = "), hintBold(kA(r.ip, 1) + " kA")}),
                hintText("c=" + cText + " · κ=" + fmtN(r.kappa, 2) + " · R/X=" + fmtN(r.rx, 2))}};
  out.tiles = {
      resultTile("Ik″ 3-phase", kA(r.ik3, 1), "kA", true),
      resultTile("Peak ip", kA(r.ip, 1), "kA", true, "κ√2·Ik″"),
      resultTile("Line-Line", kA(r.ik2, 1), "kA", true, "0.866·Ik₃"),
      resultTile("Total Zk", mOhm(r.zk, 1), "mΩ", true,
                 "R " + mOhm(r.rk, 1) + " · X " + mOhm(r.xk, 1)),
  };
  // With uk = 6, Un = 400 V and Sn = 630 kVA, the first line is 0.06·160000/630000 = 0.01524 Ω,
  // printed as 15.24 mΩ. The values come from the unrounded result, so recomputing from the
  // rounded figures in the text can differ in the last digit.
  out.method = {
      eqLine("Z_T = (uk/100)·Un²/Sn = (" + numText(uk) + "/100)·" + unText + "²/Sn = ",
             mOhm(r.zT, 2) + " mΩ"),
      eqLine("R_T = Pcu·Un²/Sn² = " + numText(pcu) + "·" + unText + "²/Sn² = ",
             mOhm(r.rT, 2) + " mΩ"),
      eqLine("X_T = √(Z_T² - R_T²) = ", mOhm(r.xT, 2) + " mΩ"),
      eqPlain(r.xQ > 0 ? "Z_grid: R " + mOhm(r.rQ, 2) + ", X " + mOhm(r.xQ, 2) + " mΩ"
                       : "Grid: infinite bus (Sk″=0)"),
      eqLine("Z_k = R+jX = " + mOhm(r.rk, 2) + " + j" + mOhm(r.xk, 2) + " = ",
             mOhm(r.zk, 2) + " mΩ"),
      eqLine("Ik″ = c·Un/(√3·Zk) = " + cText + "·" + unText + "/(√3·" + mOhm(r.zk, 2) + "m) = ",
             kA(r.ik3, 2) + " kA"),
      joinSpans({eqLine("κ = 1.02+0.98·e^(-3R/X) = ", fmtN(r.kappa, 3)),
                 eqLine(" -> iₚ = κ√2·Ik″ = ", kA(r.ip, 2) + " kA")}),
      eqLine("Ik L-L = (√3/2)·Ik″ = 0.866·" + kA(r.ik3, 2) + " = ", kA(r.ik2, 2) + " kA"),
  };
  // With a ratio of 1, 2·Z1 + Z0 is 3·Z1 and the formula reduces to c·Un/(√3·Z1), the three-phase
  // form. A larger ratio lowers the current.
  if (lineGround) {
    out.method.push_back(
        eqLine("L-G (simplified, Z0=" + fmtN(z0Ratio, 2) + "·Z1): √3·c·Un/(2Z1+Z0) = ",
               kA(r.ik1, 2) + " kA"));
  }
  std::string reference = std::string("IEC 60909-0 — Ik″ = c·Un/(√3·Zk), ") +
                          (min ? "cmin" : "cmax") + " " + cText + " (" + (mv ? "MV" : "LV") + ", " +
                          (min ? "min/protection" : "max/equipment") + ")" +
                          ". Z_T=uk·Un²/Sn, R_T=Pcu·Un²/Sn²; grid R_Q≈0.1X_Q. iₚ=κ√2·Ik″, "
                          "κ=1.02+0.98e^(-3R/X). L-L=0.866·Ik₃. Transformer/grid-fed, far from "
                          "generator → Ik(steady)=I_b(breaking)=Ik″. ";
  if (lineGround) reference += "L-G uses simplified Z0=ratio·Z1 — enter true Z0/Z1 for accuracy. ";
  reference += "Not modelled: rotating-machine fault contribution, thermal Ith.";
  out.reference = joinSpans({citeLead(), plainText(std::move(reference))});
  view.results = std::move(out);
  // The drawing takes kA, not amperes, with the headline's label, so both name the same fault.
  view.drawing = ShortCircuitDrawing{shown / 1000, label};
  return view;
}

}  // namespace korvane
