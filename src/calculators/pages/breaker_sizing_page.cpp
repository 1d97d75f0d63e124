/*
 * Evaluates the breaker page from its state and supplies the geometry of its trip-curve sketch.
 * evaluateBreakerSizing first sets which inputs appear, then checks the texts that matter for the
 * chosen unit and system, and passes the numbers to sizeBreaker. It can stop early with a message,
 * for bad input or for a rating beyond the standard sizes, and then the view has neither results
 * nor a drawing. Otherwise ibLine and logicLines write the working beside the headline and tiles.
 * The curve functions are independent of that path and share only the sketch's axis scales.
 */
#include "calculators/pages/breaker_sizing_page.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "calculators/calc_format.h"
#include "calculators/calculations/breaker_sizing.h"

namespace korvane {

namespace {

constexpr char kNecMotorReference[] =
    "NEC 430.52 branch SC/GF (ITCB 250%/TD-fuse 175%/NTD 300%/inst 800%); 430.32 overload "
    "(125%/115% nameplate); sizes 240.6. Breaker ambient derate per IEC calibration — confirm "
    "with manufacturer. Icu ≥ prospective Ik″.";
constexpr char kNecGeneralReference[] =
    "NEC 210.20/215.3 — 125% continuous + 100% non-continuous; sizes 240.6. Breaker ambient "
    "derate — confirm with manufacturer. Icu ≥ prospective Ik″.";
constexpr char kBsReference[] =
    "BS 7671 433.1: Ib ≤ In ≤ Iz, I2 ≤ 1.45·Iz; MCB curves B/C/D (BS EN 60898). Icu ≥ "
    "prospective Ik″.";
constexpr char kIecReference[] =
    "IEC 60364-4-43: Ib ≤ In ≤ Iz, I2 ≤ 1.45·Iz; curves B(3–5×)/C(5–10×)/D(10–20×) IEC 60898; "
    "Icu IEC 60947-2. Ambient derate representative — confirm with manufacturer.";

// What the choices ask of the load fields.
struct Needs {
  bool voltage;
  bool pf;
  bool eff;
};
// Amps need none of the three fields and kVA needs only the voltage. kW adds the power factor,
// except on DC, and HP adds the efficiency as well, even on DC. The same answer drives both which
// fields are shown and which are checked, so a hidden field cannot raise an error.
Needs needsOf(const BreakerSizingState& s) {
  const bool dc = s.system == 0;
  return {.voltage = s.unit != "A",
          .pf = (s.unit == "kW" || s.unit == "HP") && !dc,
          .eff = s.unit == "HP"};
}

// The first method line: the base (or full-load) current from the load as entered.
SpanList ibLine(const BreakerInput& in, double ib, bool motor) {
  const std::string label = motor ? "FLC" : "Ib";
  // An entered current needs no formula, and its voltage, power factor and efficiency are 0 here
  // because they were not read.
  if (in.unit == "A") {
    return joinSpans(
        {eqPlain(label + " = "), eqBold(numText(in.load) + " A"), eqPlain(" (entered)")});
  }
  // The phase factor goes in the divisor: √3 for three phase, 2 for two phase, nothing for single
  // phase or DC. For 50 kW at 400 V, three phase and a power factor of 0.85, the line reads
  // 50·1000/(√3·400·0.85), about 84.9 A.
  const std::string phase = in.system == "3" ? "√3·" : in.system == "2" ? "2·" : "";
  const std::string pf = in.system == "dc" ? "" : "·" + numText(in.pf);
  std::string expr;
  if (in.unit == "kVA") {
    expr = numText(in.load) + " kVA·1000/(" + phase + numText(in.voltage) + ")";
  } else if (in.unit == "HP") {
    // A horsepower rating is mechanical output, so the efficiency joins the divisor to reach
    // electrical input power.
    expr = numText(in.load) + " HP·746/(" + numText(in.eff) + "·" + phase + numText(in.voltage) +
           pf + ")";
  } else {
    // Takes every unit not matched above, so a new unit needs its own branch before this one.
    expr = numText(in.load) + " kW·1000/(" + phase + numText(in.voltage) + pf + ")";
  }
  return eqLine(label + " = " + expr + " = ", fmtN(ib) + " A");
}

// The sizing lines after the first, by kind of load and standard.
std::vector<SpanList> logicLines(const BreakerInput& in, const BreakerResult& r, bool motor,
                                 bool nec) {
  const std::string rating = std::to_string(r.ratingA) + " A";
  // The margin is entered as a percentage and shown as a multiplier: 20 becomes 1.2.
  const double m = in.marginPct / 100 + 1;
  // The NEC motor case must be tested before the general motor case, which would otherwise catch
  // it. branchMaxA and overloadA are read without a check, so sizeBreaker has to set both for a
  // NEC motor and overloadA for any motor.
  if (motor && nec) {
    return {joinSpans({eqPlain("FLC = " + fmtN(r.ib) +
                               " A. Branch SCGF max = " + numText(in.deviceFactor) +
                               "×FLC = " + fmtN(*r.branchMaxA) + " A (430.52) → "),
                       eqBold(rating)}),
            joinSpans({eqLine("Overload = " + numText(in.overloadFactor) + "×FLA = ",
                              fmtN(*r.overloadA) + " A"),
                       eqPlain(" (430.32). Carry after derate: Ib/der = " + fmtN(r.ib / r.derate) +
                               " A.")})};
  }
  if (motor) {
    return {joinSpans({eqLine("FLC = " + fmtN(r.ib) + " A · margin " + fmtN(m, 2) + " ÷ derate " +
                                  fmtN(r.derate, 2) + " → In ≥ ",
                              fmtN(r.requiredA) + " A"),
                       eqPlain(" → "), eqBold(rating), eqPlain(", curve D")}),
            eqLine("Overload relay ≈ " + numText(in.overloadFactor) + "×FLC = ",
                   fmtN(*r.overloadA) + " A")};
  }
  // Outside NEC the duty factor is not mentioned at all. Under NEC any factor above 1 gets the
  // fixed wording for 1.25.
  const std::string duty = !nec ? "In≥Ib" : in.dutyFactor > 1 ? "continuous 1.25" : "1.0";
  return {eqPlain("Ib = " + fmtN(r.ib) + " A · demand " + numText(in.demand) + " · " + duty +
                  " · margin " + fmtN(m, 2) + " → design " + fmtN(r.designA) + " A"),
          joinSpans({eqLine("÷ ambient derate " + fmtN(r.derate, 2) + " → required In ≥ ",
                            fmtN(r.requiredA) + " A"),
                     eqPlain(" → standard "), eqBold(rating)})};
}

}  // namespace

// Visibility, labels and selections are written before the checks, so the form stays right on
// every return path. The standard and system values index the code tables directly and must stay
// within 0..2 and 0..3.
BreakerSizingView evaluateBreakerSizing(const BreakerSizingState& s) {
  BreakerSizingView view;
  const bool motor = s.loadType == 1;
  const bool nec = s.standard == 2;
  const Needs needs = needsOf(s);
  view.inputs[kBkStandard].selection = s.standard;
  view.inputs[kBkSystem].selection = s.system;
  view.inputs[kBkLoadType].selection = s.loadType;
  view.inputs[kBkLoad].label = motor ? "Motor rating / FLC" : "Load";
  view.inputs[kBkVoltage].shown = needs.voltage;
  view.inputs[kBkPf].shown = needs.pf;
  view.inputs[kBkEff].shown = needs.eff;
  view.inputs[kBkDuty].shown = !motor;
  view.inputs[kBkDevice].shown = motor && nec;
  view.inputs[kBkOverload].shown = motor;

  FieldChecks checks;
  const double load = checks.require(kBkLoad, s.load, {FieldRule::above0});
  // Fields the unit does not need are passed on as 0 without being read, so leftover text in a
  // hidden field cannot block the result.
  const double voltage =
      needs.voltage ? checks.require(kBkVoltage, s.voltage, {FieldRule::above0}) : 0;
  const double pf =
      needs.pf ? checks.require(kBkPf, s.pf, {FieldRule::above0, FieldRule::atMost1}) : 0;
  const double eff =
      needs.eff ? checks.require(kBkEff, s.eff, {FieldRule::above0, FieldRule::atMost1}) : 0;
  const double demand = checks.require(kBkDemand, s.demand, {FieldRule::above0});
  // Zero is a valid margin, meaning no spare capacity, and the ambient temperature may be zero or
  // negative. The other numbers read here must be above zero.
  const double margin = checks.require(kBkMargin, s.margin, {FieldRule::atLeast0});
  const double ambient = checks.require(kBkAmbient, s.ambient, {FieldRule::anyNumber});
  const double iz = checks.require(kBkIz, s.iz, {FieldRule::above0});
  const double ik = checks.require(kBkIk, s.ik, {FieldRule::above0});
  // Asked only after all fields are read, so the view reports every bad field together.
  if (!checks.ok()) {
    view.invalid = checks.take();
    view.message = CalcMessage{"Check inputs — positive values; PF/η ≤ 1."};
    return view;
  }
  const BreakerInput in{.standard = BreakerSizingState::kStandardCodes[s.standard],
                        .loadKind = motor ? "motor" : "gen",
                        .system = BreakerSizingState::kSystemCodes[s.system],
                        .unit = s.unit,
                        .load = load,
                        .voltage = voltage,
                        .pf = pf,
                        .eff = eff,
                        .demand = demand,
                        .marginPct = margin,
                        .ambientC = ambient,
                        .cableIz = iz,
                        .dutyFactor = s.duty,
                        .overloadFactor = s.overload,
                        .deviceFactor = s.device};
  const BreakerResult r = sizeBreaker(in);
  // Has to come before the rating is used, since the results and drawing below assume a standard
  // size was found.
  if (r.outOfRange) {
    view.message = CalcMessage{
        "Required rating exceeds the standard size range — use a larger frame / parallel "
        "devices.",
        true};
    return view;
  }
  const std::string curve(r.curve);
  const std::string rating = std::to_string(r.ratingA);
  const std::string izText = fmtN(iz);
  const bool necMotor = nec && motor;

  CalcResults out;
  SpanList icu = joinSpans({hintText("Icu ≥ "), hintBold(fmtN(ik) + " kA")});
  // The same condition guards branchMaxA here as in logicLines; the two must stay in step.
  if (necMotor) icu = joinSpans({icu, hintText(" · 430.52 max " + fmtN(*r.branchMaxA) + " A")});
  out.headline =
      CalcHeadline{.label = "Recommended breaker",
                   .value = rating + " A" + (nec ? "" : " · " + curve),
                   .valueSize = 32,
                   .notes = {hintText("Ib " + fmtN(r.ib) + " A · derate " + fmtN(r.derate, 2) +
                                      " @ " + numText(ambient) + "°C"),
                             std::move(icu)}};
  out.tiles = {
      resultTile("Base current Ib", fmtN(r.ib), "A", s.unit != "A"),
      resultTile(necMotor ? "430.52 max" : "Required In", fmtN(r.requiredA), "A", true,
                 "after factors/derate"),
      resultTile("Breaker In", rating, "A", true,
                 (nec ? "ITCB" : "curve " + curve) + " · " + fmtN(r.utilPct) + "% util"),
  };
  // The fourth tile depends on the load: motors show the overload setting, other loads the cable
  // check. A motor's cable verdict still appears in the coordination line below.
  if (motor) {
    out.tiles.push_back(
        resultTile("Overload set", fmtN(*r.overloadA), "A", true, "on nameplate FLA"));
  } else {
    // When cableOk is false, a 100 A breaker on a 90 A cable reads CHECK with "In 100 > Iz 90 A"
    // in the error tone.
    CalcResultTile cable =
        resultTile("vs cable Iz", r.cableOk ? "OK" : "CHECK", "", true,
                   "In " + rating + (r.cableOk ? " ≤ " : " > ") + "Iz " + izText + " A");
    cable.tone = r.cableOk ? CalcTone::ok : CalcTone::error;
    out.tiles.push_back(std::move(cable));
  }
  out.method.push_back(ibLine(in, r.ib, motor));
  // logicLines returns a temporary that lives until the loop ends, so its lines can be moved out.
  for (SpanList& line : logicLines(in, r, motor, nec)) out.method.push_back(std::move(line));
  out.method.push_back(eqPlain(
      "Coordination: In " + rating + " A " + (r.cableOk ? "≤" : ">") + " cable Iz " + izText +
      " A " + (r.cableOk ? "✓" : "⚠ upsize cable") + ". Icu ≥ prospective " + fmtN(ik) + " kA."));
  // The motor test precedes the plain NEC test, and any standard not matched falls through to the
  // IEC text.
  const char* reference = necMotor          ? kNecMotorReference
                          : nec             ? kNecGeneralReference
                          : s.standard == 1 ? kBsReference
                                            : kIecReference;
  out.reference = joinSpans({citeLead(), plainText(reference)});
  view.results = std::move(out);
  view.drawing = BreakerDrawing{curve, r.startMultiple, r.ratingA};
  return view;
}

// The comparison is exact, so a lower-case "b" or "d" gets the 5–10 band as well.
TripBand mcbTripBand(std::string_view curve) {
  if (curve == "B") return {3, 5};
  if (curve == "D") return {10, 20};
  return {5, 10};
}

// Equal ratios take equal widths: 1 maps to 54, 10 to about 308.5 and 30 to 430. Nothing is
// clamped, so multiples below 1 fall left of the axis, and zero or less has no usable logarithm.
double breakerCurveX(double multiple) { return 54 + 376 * std::log10(multiple) / std::log10(30.0); }

// Adding 2 and dividing by 4 turns the logarithms -2..2 into 0..1, and subtracting from 1 puts
// long times at small y. One second lands halfway, at 110.
double breakerCurveY(double seconds) { return 24 + 172 * (1 - (std::log10(seconds) + 2) / 4); }

std::vector<DesignPoint> breakerThermalCurve(double bandLow) {
  std::vector<DesignPoint> points;
  // Starting above 1 avoids dividing by zero at M = 1. Multiplying by 1.1 spaces the points evenly
  // on the log axis, about 10.5 units apart. A band starting at 3 gets 11 points, and a limit
  // below 1.1 gets none.
  for (double m = 1.1; m <= bandLow; m *= 1.1) {
    // The cap keeps the curve inside the 100 s axis: the first three points would exceed it and
    // lie flat along the top, and the fourth, near M = 1.46, is about 70 s. The added 0.02 keeps
    // long multiples above the 0.01 s end.
    const double t = std::min(80 / (m * m - 1) + 0.02, 100.0);
    points.push_back({breakerCurveX(m), breakerCurveY(t)});
  }
  return points;
}

}  // namespace korvane
