/*
 * Turns the texts typed on the page into a view with either marked fields and a message, or tiles,
 * worked method lines and drawing values. The chosen section is parsed and checked, then handed to
 * solveDc or solveAc, and the solver's `given` list decides which tiles count as computed and
 * which formulas are written out. Field visibility and marking come last, because they read the
 * invalid names the section has collected and because assigning the CalcView part of a view
 * replaces its inputs.
 */
#include "calculators/pages/ohms_law_page.h"

#include <algorithm>
#include <cmath>

#include "calculators/calc_format.h"
#include "calculators/calculations/ohms_law.h"
#include "engine/number_text.h"

namespace korvane {

namespace {

// The order of these names is shared with the id arrays in the header, the section's texts and the
// solver's arguments. placeInputs pairs ids and names by index, so changing the order here alone
// would mark the wrong field.
constexpr std::array<const char*, 4> kDcNames{"V", "I", "R", "P"};
constexpr std::array<const char*, 4> kAcNames{"V", "I", "S", "PF"};

// An empty field passes, since it may be the value to be solved for. NaN needs its own test
// because NaN < 0 is false, and zero is accepted.
bool isBad(std::optional<double> value) { return value && (std::isnan(*value) || *value < 0); }

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// Tells an entered quantity from a solved one; the tiles and the choice of AC formula depend on
// it.
bool given(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Shows every field of the shown mode and hides the other mode's.
void placeInputs(OhmsLawView& view, int mode) {
  view.inputs[kOhmsModeId].selection = mode;
  // Both modes are visited so that the fields of the mode not chosen are explicitly hidden.
  for (int m = 0; m < 2; ++m) {
    const auto& ids = m == OhmsLawState::kDc ? kOhmsDcIds : kOhmsAcIds;
    const auto& names = m == OhmsLawState::kDc ? kDcNames : kAcNames;
    for (std::size_t k = 0; k < ids.size(); ++k) {
      CalcInputState& input = view.inputs[ids[k]];
      input.shown = m == mode;
      // "V" and "I" are names in both modes, so the mode test keeps a bad DC voltage from also
      // marking the hidden AC voltage field.
      input.invalid = m == mode && view.invalid.contains(names[k]);
    }
    view.inputs[kOhmsHintIds[m]].shown = m == mode;
  }
}

// Solves the DC section from two of its four values. Bad fields are reported first, then a wrong
// number of values, so the code after those returns can read all four solved quantities.
OhmsLawView evaluateDc(const OhmsLawState::Texts& texts) {
  std::array<std::optional<double>, 4> values;
  std::set<std::string> bad;
  // Counted for the guidance text below; solveDc makes its own decision from the values.
  int entered = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    values[k] = parseField(texts[k]);
    if (isBad(values[k])) bad.insert(kDcNames[k]);
    if (values[k] && !isBad(values[k])) ++entered;
  }
  OhmsLawView view;
  if (!bad.empty()) {
    // Assigns just the base part of the view, which leaves `drawing` empty, so no circuit values
    // accompany a message.
    static_cast<CalcView&>(view) =
        CalcView::invalidFields(std::move(bad), "Values must be non-negative numbers.");
    return view;
  }
  const DcResult r = solveDc(values[0], values[1], values[2], values[3]);
  if (r.error == "need2") {
    static_cast<CalcView&>(view) = CalcView::guidance("Enter exactly two values.");
    return view;
  }
  if (r.error) {
    static_cast<CalcView&>(view) = CalcView::guidance("You entered " + std::to_string(entered) +
                                                      " values — clear one so exactly two remain.");
    return view;
  }
  // These dereferences rely on both error returns above. The texts are shared by tiles and method
  // lines, so a quantity reads the same in both.
  const std::string V = fmt(*r.v), I = fmt(*r.i), R = fmt(*r.r), P = fmt(*r.p);
  CalcResults res;
  const auto tile = [&](const char* label, const std::string& value, const char* unit,
                        const char* name) {
    res.tiles.push_back(
        {.label = label, .value = value, .unit = unit, .computed = !given(r.given, name)});
  };
  tile("Voltage", V, "V", "V");
  tile("Current", I, "A", "I");
  tile("Resistance", R, "Ω", "R");
  tile("Power", P, "W", "P");
  res.method.push_back(joinSpans({eqPlain("Known: "), eqBold(joined(r.given))}));
  // Joins the two known names into a key such as "VI". The branches expect the order V, I, R, P; a
  // pair listed the other way round would fall through to the last branch. With V = 12 and I = 2,
  // the "VI" branch shows R = 12/2 = 6 and P = 12·2 = 24.
  const std::string pair = r.given[0] + r.given[1];
  if (pair == "VI") {
    res.method.push_back(eqLine("R = V/I = " + V + "/" + I + " = ", R + " Ω"));
    res.method.push_back(eqLine("P = V·I = " + V + "·" + I + " = ", P + " W"));
  } else if (pair == "VR") {
    res.method.push_back(eqLine("I = V/R = " + V + "/" + R + " = ", I + " A"));
    res.method.push_back(eqLine("P = V²/R = " + V + "²/" + R + " = ", P + " W"));
  } else if (pair == "VP") {
    res.method.push_back(eqLine("I = P/V = " + P + "/" + V + " = ", I + " A"));
    res.method.push_back(eqLine("R = V²/P = " + V + "²/" + P + " = ", R + " Ω"));
  } else if (pair == "IR") {
    res.method.push_back(eqLine("V = I·R = " + I + "·" + R + " = ", V + " V"));
    res.method.push_back(eqLine("P = I²·R = " + I + "²·" + R + " = ", P + " W"));
  } else if (pair == "IP") {
    res.method.push_back(eqLine("V = P/I = " + P + "/" + I + " = ", V + " V"));
    res.method.push_back(eqLine("R = P/I² = " + P + "/" + I + "² = ", R + " Ω"));
  } else {
    // Of the six possible pairs, resistance and power are what remains here. R = 6 and P = 24 give
    // V = √144 = 12 and I = √4 = 2.
    res.method.push_back(eqLine("V = √(P·R) = √(" + P + "·" + R + ") = ", V + " V"));
    res.method.push_back(eqLine("I = √(P/R) = √(" + P + "/" + R + ") = ", I + " A"));
  }
  res.reference =
      joinSpans({citeLead(), hintText("Ohm’s Law V=IR; Joule’s Law P=VI=I²R=V²/R. Fundamental — no "
                                      "standard table.")});
  static_cast<CalcView&>(view) = CalcView::showing(std::move(res));
  // The drawing receives the unrounded solver values, not the formatted texts.
  view.drawing = OhmsLawView::Drawing{*r.v, *r.i, *r.r, *r.p, "DC"};
  return view;
}

OhmsLawView evaluateAc(const OhmsLawState::Texts& texts) {
  const std::optional<double> v = parseField(texts[0]), i = parseField(texts[1]),
                              s = parseField(texts[2]), pf = parseField(texts[3]);
  std::set<std::string> bad;
  if (isBad(v)) bad.insert("V");
  if (isBad(i)) bad.insert("I");
  if (isBad(s)) bad.insert("S");
  // Unlike the other three fields, an empty power factor is invalid, which is what allows *pf to
  // be read further down.
  if (!pf || std::isnan(*pf) || *pf < 0 || *pf > 1) bad.insert("PF");
  OhmsLawView view;
  if (!bad.empty()) {
    // A power factor above 1 decides the message even when another field is bad too; all bad
    // fields are still marked.
    const bool pfOver = pf && !std::isnan(*pf) && *pf > 1;
    static_cast<CalcView&>(view) = CalcView::invalidFields(
        std::move(bad),
        pfOver ? "Power factor cannot exceed 1." : "Enter valid non-negative values (PF ≤ 1).");
    return view;
  }
  const AcResult r = solveAc(v, i, s, *pf);
  if (r.error) {
    static_cast<CalcView&>(view) = CalcView::guidance(
        r.error == "need2" ? "Enter PF plus any two of V / I / S."
                           : "Enter PF and exactly two of V / I / S — clear one.");
    return view;
  }
  const std::string V = fmt(*r.v), I = fmt(*r.i), S = fmt(*r.s), Z = fmt(*r.z);
  const std::string pfText = doubleText(*pf);
  // For a power factor of 0.8 this is √(1 − 0.64) = 0.6. The lower bound of 0 keeps the root's
  // argument from going negative.
  const double sinPhi = std::sqrt(std::max(0.0, 1 - *pf * *pf));
  CalcResults res;
  // Scales a power tile to a prefixed unit. The method lines below keep plain VA, W and VAR
  // instead, so their operands can be multiplied as written.
  const auto kilo = [&](const char* label, double value, const char* unit, bool computed) {
    const KiloScaled k = scaleKilo(value);
    res.tiles.push_back({.label = label,
                         .value = fmt(k.value),
                         .unit = std::string(k.prefix) + unit,
                         .computed = computed});
  };
  res.tiles.push_back(
      {.label = "Voltage", .value = V, .unit = "V", .computed = !given(r.given, "V")});
  res.tiles.push_back(
      {.label = "Current", .value = I, .unit = "A", .computed = !given(r.given, "I")});
  kilo("Apparent", *r.s, "VA", !given(r.given, "S"));
  // Real and reactive power have no input field in this mode, so both tiles are marked computed.
  kilo("Real Power", *r.p, "W", true);
  kilo("Reactive", *r.q, "VAR", true);
  res.tiles.push_back({.label = "Impedance Z", .value = Z, .unit = "Ω", .computed = true});

  res.method.push_back(joinSpans({eqPlain("Known: "), eqBold(joined(r.given)), eqPlain(" + PF")}));
  if (given(r.given, "S") && given(r.given, "I")) {
    res.method.push_back(eqLine("V = S/I = " + S + "/" + I + " = ", V + " V"));
  } else if (given(r.given, "S")) {
    res.method.push_back(eqLine("I = S/V = " + S + "/" + V + " = ", I + " A"));
  } else {
    res.method.push_back(eqLine("S = V·I = " + V + "·" + I + " = ", S + " VA"));
  }
  res.method.push_back(eqLine("P = S·cosφ = " + S + "·" + pfText + " = ", fmt(*r.p) + " W"));
  res.method.push_back(eqLine("Q = S·sinφ = " + S + "·" + fmt(sinPhi) + " = ", fmt(*r.q) + " VAR"));
  res.method.push_back(
      joinSpans({eqPlain("Z = V/I = " + V + "/" + I + " = "), eqBold(Z + " Ω"),
                 eqPlain("  (R=Z·cosφ=" + fmt(*r.r) + " Ω, X=Z·sinφ=" + fmt(*r.x) + " Ω)")}));
  res.method.push_back(eqLine("φ = acos(" + pfText + ") = ", fmt(*r.phi) + "°"));
  res.reference = joinSpans(
      {citeLead(), hintText("AC single-phase: S=V·I, P=S·cosφ, Q=S·sinφ, Z=√(R²+X²). Power "
                            "triangle S²=P²+Q².")});
  static_cast<CalcView&>(view) = CalcView::showing(std::move(res));
  // The AC drawing shows the resistive part R and the real power, not the impedance Z and the
  // apparent power.
  view.drawing = OhmsLawView::Drawing{*r.v, *r.i, *r.r, *r.p, "AC"};
  return view;
}

}  // namespace

// A mode other than kAc is evaluated as DC. placeInputs has to follow the evaluation, since it
// needs view.invalid and would otherwise have its inputs overwritten.
OhmsLawView evaluateOhmsLaw(const OhmsLawState& state) {
  OhmsLawView view = state.mode == OhmsLawState::kAc ? evaluateAc(state.ac) : evaluateDc(state.dc);
  placeInputs(view, state.mode);
  return view;
}

SpanList ohmsDcHint() {
  return joinSpans(
      {hintText("Enter "), hintBold("any two"), hintText(" values — the other two are computed.")});
}

SpanList ohmsAcHint() {
  return joinSpans({hintText("Single-phase AC. Enter "), hintBold("PF"), hintText(" plus "),
                    hintBold("any two"), hintText(" of voltage / current / apparent power.")});
}

}  // namespace korvane
