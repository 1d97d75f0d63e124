/*
 * Turns the texts of the residential load fields into the headline, tiles, worked equations,
 * reference and breakdown table. residentialLoadView reads and checks the fields, brings the area
 * to square feet, runs residentialCalc and formats its result. The equations are no second
 * calculation: standardLines, optionalLines or iecLines print a formula beside a value taken from
 * the calculated rows, found through MethodLines by label prefix or by position. Their branch
 * conditions, row labels and row order must therefore agree with residentialCalc, or an equation
 * vanishes or stops matching its value. A field that breaks its rule ends the work before the
 * calculation.
 */
#include "calculators/pages/residential_load_page.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "calculators/calc_format.h"
#include "calculators/calculations/residential_load.h"

namespace korvane {

namespace {

constexpr const char* kInvalid = "Area, VA/area, SA & laundry > 0; other loads ≥ 0.";
// Square feet in one square metre: an area typed as 100 m² is calculated as 1076.39 ft².
constexpr double kFt2PerM2 = 10.7639;
constexpr const char* kReference =
    "NEC Article 220 — general lighting 3 VA/ft² (220.12), small-appliance & laundry 1500 VA "
    "each (220.52), demand Table 220.42 (3 kVA@100%, next@35%, >120kVA@25%), range Table "
    "220.55 Col C (8 kVA ≤12 kW, +5%/kW over 12), dryer 220.54 (≥5 kVA), fixed appliances "
    "220.53 (75% if ≥4), HVAC noncoincident 220.60, EVSE 625. Optional method 220.82 (100%·10 "
    "kVA + 40% remainder; 220.82(C) HVAC). Screening tool — confirm adopted NEC edition, "
    "continuous-load 125%, and local amendments. IEC service voltages (230 V 1Φ, 400 V 3Φ at 50 "
    "Hz, IEC 60038) set the demand-to-current divisor only; the load-assessment method stays NEC "
    "220 unless the IEC 60364 method is selected. IEC 60364 method: domestic diversity per IEC "
    "60364-8 / IET On-Site Guide — lighting 66%, socket-outlet circuits 100% of largest + 40% "
    "of remainder, cooking 10 A + 30% of remainder over 10 A, water heater & space "
    "heating/cooling 100% (noncoincident). Confirm against the locally adopted code edition and "
    "the distributor’s diversity (simultaneity) requirements.";

std::string va0(double va) { return fmtN(va, 0) + " VA"; }

// The method lines of one calculation: an equation line and its note belong to a demand row
// and show exactly when that row is in the breakdown.
class MethodLines {
 public:
  // Keeps a reference, not a copy, so the rows must outlive this object. In residentialLoadView
  // both are locals and the result is declared first.
  explicit MethodLines(const std::vector<ResRow>& rows) : rows_(rows) {}

  // The value of the row whose label starts with `prefix`; none when the row is not shown.
  std::optional<double> row(std::string_view prefix) const {
    // The first matching row wins, so a prefix must not also begin the label of an earlier row.
    // The optional keeps a missing row apart from a row whose load is 0.
    for (const ResRow& r : rows_) {
      if (std::string_view(r.label).starts_with(prefix)) return r.va;
    }
    return std::nullopt;
  }
  // The expression is text and is never evaluated; the value comes from the caller. Changing one
  // without the other leaves a line whose two sides disagree.
  void equation(const std::string& label, const std::string& expression, double value) {
    lines_.push_back(eqLine(label + " = " + expression + " = ", va0(value)));
  }
  void note(const std::string& text) { lines_.push_back(eqPlain("  " + text)); }
  void add(SpanList line) { lines_.push_back(std::move(line)); }
  // Moves the lines out, so it belongs after the last equation or note has been added.
  std::vector<SpanList> take() { return std::move(lines_); }

 private:
  const std::vector<ResRow>& rows_;
  std::vector<SpanList> lines_;
};

void standardLines(const ResInput& in, const ResResult& r, MethodLines& m) {
  const double g = r.generalVa;
  // The general demand is taken by position, not by label: residentialCalc must put that row
  // first, and the list must not be empty because front() does not check.
  const double demand = r.rows.front().va;
  if (g > 3000) {
    // 117000 is the width of the 35% step, from 3000 to 120000 VA. With G = 10500 the demand is
    // 3000 + 0.35·7500 = 5625 VA. With G = 130000 the third step joins in: 3000 + 0.35·117000 +
    // 0.25·10000 = 46450 VA.
    const bool over = g - 3000 > 117000;
    m.equation(std::string("General demand (220.42): 3000 + 0.35·(min(G,120000)-3000)") +
                   (over ? " + 0.25·(G-120000)" : ""),
               "3000 + 0.35·" + fmtN(std::min(g - 3000, 117000.0), 0) +
                   (over ? " + 0.25·" + fmtN(g - 120000, 0) : ""),
               demand);
    m.note("(Table 220.42: 3 kVA @100%, next 117 kVA @35%, >120 kVA @25%)");
  } else {
    m.equation("General demand (220.42): genConn @100% (≤3kVA)", fmtN(g, 0) + " @100%", demand);
  }
  if (auto v = m.row("Range")) {
    // Exactly 12 kW still takes the flat 8000 VA. At 14 kW there are two steps of 5%, so 8000·1.10
    // = 8800 VA.
    if (in.rangeKw > 12) {
      m.equation("Range (220.55 Col C): 8000·(1 + 0.05·⌈kW-12⌉)",
                 "8000·(1 + 0.05·ceil(" + fmtN(in.rangeKw, 0) + "-12))", *v);
    } else {
      m.equation("Range (220.55 Col C): 8000 (≤12 kW)", "8000", *v);
    }
  }
  if (auto v = m.row("Dryer")) {
    m.equation("Dryer (220.54): max(5000, P_dryer)", "max(5000, " + fmtN(in.dryerKw, 1) + "·1000)",
               *v);
  }
  if (auto v = m.row("Fixed appliances")) {
    // The count alone selects the factor; the water heater's power is in the sum but does not
    // raise the count. With 4.5 kW, no other fixed load and a count of 3, the row is 4500·1.0 =
    // 4500 VA.
    const bool four = in.fastenedCount >= 4;
    m.equation("Fixed appliances (220.53): (P_WH + P_fixed)·DF",
               "(" + fmtN(in.waterHeaterKw, 1) + "·1000 + " + fmtN(in.fixedKw, 1) + "·1000)·" +
                   (four ? "0.75" : "1.0"),
               *v);
    m.note(std::string("(DF = ") + (four ? "0.75 (≥4 fastened)" : "1.0 (<4 fastened)") + ")");
  }
  if (auto v = m.row("HVAC")) {
    m.equation("HVAC (220.60 noncoincident): max(P_heat, P_cool)",
               "max(" + fmtN(in.heatKw, 1) + "·1000, " + fmtN(in.coolKw, 1) + "·1000)", *v);
  }
}

void optionalLines(const ResInput& in, const ResResult& r, MethodLines& m) {
  // Appliances enter at their full typed power, the EV charger among them. Heating and cooling
  // stay out because the 220.82(C) line below handles them. The opening values give 12 + 5 + 4.5 +
  // 0 + 0 = 21.5 kW, or 21500 VA.
  const double appliances =
      (in.rangeKw + in.dryerKw + in.waterHeaterKw + in.fixedKw + in.evKw) * 1000;
  const double sb = r.generalVa + appliances;
  const std::string sb0 = fmtN(sb, 0);
  m.equation("220.82(B): S_B = genConn + Σ(appliance VA)",
             fmtN(r.generalVa, 0) + " + " + fmtN(appliances, 0), sb);
  // With 10500 VA general load and 21500 VA of appliances, S_B is 32000 and the demand 10000 +
  // 0.40·22000 = 18800 VA. The rows are read by position here: 0 is the 220.82(B) demand and 1 the
  // 220.82(C) load. A missing row makes at() throw.
  if (sb > 10000) {
    m.equation("220.82(B) demand: 10000 + 0.40·(S_B - 10000)", "10000 + 0.40·(" + sb0 + " - 10000)",
               r.rows.at(0).va);
  } else {
    m.equation("220.82(B) demand: S_B (≤10 kVA @100%)", sb0, r.rows.at(0).va);
  }
  // Any key other than "hp" and "multi" takes 0.65, including the page's initial "central". With
  // 10 kW of central heating and 10.8 kW of cooling the comparison is 6500 against 10800 VA, so
  // cooling decides.
  const std::string f = in.heatSystem == "hp" ? "1.0" : in.heatSystem == "multi" ? "0.4" : "0.65";
  m.equation("220.82(C): max(P_cool·100%, P_heat·f)",
             "max(" + fmtN(in.coolKw, 1) + "·1000, " + fmtN(in.heatKw, 1) + "·1000·" + f + ")",
             r.rows.at(1).va);
  m.note("(heat type " + in.heatSystem + ", f = " + f + ")");
}

void iecLines(const ResInput& in, const ResResult& r, MethodLines& m) {
  if (auto v = m.row("Lighting")) {
    m.equation("Lighting (66% diversity): P_light × 0.66", fmtN(r.lightingVa, 0) + " × 0.66", *v);
  }
  if (auto v = m.row("Socket circuits")) {
    // Both circuit kinds are added before the fraction is dropped, so 1.5 and 1.5 count as 3
    // circuits. For n = 3 the expression is 3680·(1 + 0.4·2) = 6624 VA.
    const std::string n = fmtN(std::trunc(in.saCircuits + in.laundryCircuits), 0);
    m.equation("Socket circuits (×" + n + "): I_socket × V_LN × [1 + 0.4·(n-1)]",
               "(16 × 230) × [1 + 0.4·(" + n + "-1)]", *v);
    m.note(
        "(16 A socket-circuit current; V_LN = 230 V; diversity = largest 100% + 40% of the rest, "
        "IEC 60364-8)");
  }
  if (auto v = m.row("Cooking")) {
    const double p = in.rangeKw * 1000;
    // A 12 kW range gives 2300 + 0.30·9700 = 5210 VA. At or below the threshold the load counts in
    // full.
    if (p > 2300) {
      m.equation("Cooking (10 A + 30% over): 2300 + 0.30·(P_range - 2300)",
                 "2300 + 0.30·(" + fmtN(p, 0) + " - 2300)", *v);
    } else {
      m.equation("Cooking (10 A + 30% over): P_range (≤2300 VA)", fmtN(p, 0), *v);
    }
    m.note("(threshold = 10 A × 230 V = 2300 VA)");
  }
  if (auto v = m.row("Water heater")) {
    m.equation("Water heater (100%): P_WH", fmtN(in.waterHeaterKw, 1) + "·1000", *v);
  }
  if (auto v = m.row("Fixed appliances")) {
    const std::string f = fmtN(in.fixedKw * 1000, 0);
    // The count field accepts 0, so the floor of 1 keeps the printed formula from dividing by
    // zero. The typed total is split evenly: 6000 VA over 3 appliances gives 2000 + 0.4·6000·2/3 =
    // 3600 VA.
    const std::string n = fmtN(std::max(in.fastenedCount, 1.0), 0);
    m.equation("Fixed appliances (largest 100% + 40% rest): (P_fix/n_f) + 0.4·P_fix·(n_f-1)/n_f",
               "(" + f + "/" + n + ") + 0.4·" + f + "·(" + n + "-1)/" + n, *v);
    m.note("(n_f = max(1, N_fastened) = " + n + ")");
  }
  if (auto v = m.row("Dryer"))
    m.equation("Dryer (100%): P_dryer", fmtN(in.dryerKw, 1) + "·1000", *v);
  if (auto v = m.row("HVAC")) {
    m.equation("HVAC (larger, 100%): max(P_heat, P_cool)",
               "max(" + fmtN(in.heatKw, 1) + ", " + fmtN(in.coolKw, 1) + ")·1000", *v);
  }
}

}  // namespace

// Works in a fixed order: read the fields, stop if one is invalid, convert units, calculate, then
// format. The breakdown is filled on the successful path alone, so a refused edit leaves it empty.
ResidentialView residentialLoadView(const ResidentialLoadState& state,
                                    const ResidentialTexts& texts) {
  // An empty field reads as 0: invalid where 0 is, a zero load elsewhere.
  FieldChecks checks;
  const auto positive = [&](const char* key, const std::string& text) {
    return checks.require(key, text, {FieldRule::above0});
  };
  const auto load = [&](const char* key, const std::string& text) {
    return checks.optional(key, text, 0, {FieldRule::atLeast0});
  };
  const double area = positive("area", texts.area);
  ResInput in;
  in.saCircuits = positive("sa", texts.sa);
  in.laundryCircuits = positive("laundry", texts.laundry);
  in.vaPerArea = positive("vaArea", texts.vaArea);
  in.rangeKw = load("range", texts.range);
  in.dryerKw = load("dryer", texts.dryer);
  in.waterHeaterKw = load("wh", texts.wh);
  in.fixedKw = load("fixed", texts.fixed);
  in.fastenedCount = load("nfix", texts.nfix);
  in.heatKw = load("heat", texts.heat);
  in.coolKw = load("cool", texts.cool);
  in.evKw = load("ev", texts.ev);
  in.heatSystem = state.heatSystem;
  ResidentialView view;
  // Asked after the last field has been read, so one edit can mark several fields. Assigning
  // through the CalcView base replaces the shared part of the view and leaves the breakdown
  // untouched.
  if (!checks.ok()) {
    static_cast<CalcView&>(view) = CalcView::invalidFields(checks.take(), kInvalid);
    return view;
  }
  // The VA per area stays per square foot whatever the area's unit.
  in.areaFt2 = state.areaUnit == "m" ? area * kFt2PerM2 : area;

  // The method indexes a plain array without a check and must be 0, 1 or 2. The voltage goes
  // through at(), which throws when out of range.
  const std::string method = ResidentialLoadState::kMethodKeys[state.method];
  const ServiceVoltage& volts = kServiceVoltages.at(state.voltage);
  const ResResult r = residentialCalc(method, in, volts.divisor);
  // Without a service size the text becomes ">400" and the share stays 0, since there is no rating
  // to divide by.
  const std::string service = r.serviceA ? std::to_string(*r.serviceA) : ">400";
  const double share = r.serviceA ? r.amps / *r.serviceA * 100 : 0;
  const std::string kva2 = fmtN(r.totalVa / 1000, 2);
  const std::string total0 = fmtN(r.totalVa, 0);
  const std::string amps1 = fmtN(r.amps, 1);

  CalcResults res;
  res.headline = CalcHeadline{
      .label = "Service current",
      .value = amps1 + " A",
      .valueSize = 30,
      .notes = {
          joinSpans({hintText("total demand "), hintBold(kva2 + " kVA"),
                     hintText(" (" + total0 + " W) @ " + std::string(volts.voltageText) + " V")}),
          joinSpans({hintText("recommended service "), hintBold(service + " A"),
                     hintText(" · " + fmtN(share, 0) + "% used")})}};
  res.tiles = {
      resultTile("Total demand", kva2, "kVA", true, total0 + " W · " + kva2 + " kW"),
      resultTile("Service current", amps1, "A", true),
      resultTile("Service size", service, "A", true),
      resultTile("General connected", fmtN(r.generalVa / 1000, 1), "kVA", true,
                 fmtN(r.lightingVa / 1000, 1) + " light +" +
                     fmtN((r.smallApplianceVa + r.laundryVa) / 1000, 1)),
  };

  MethodLines m(r.rows);
  // Uses the converted area, so the product matches the VA per square foot even when the user
  // typed square metres.
  m.add(eqLine("General connected = (VA/ft²)·area + 1500·N_SA + 1500·N_laundry = " +
                   fmtN(in.vaPerArea, 1) + "·" + fmtN(in.areaFt2, 0) + " + 1500·" +
                   fmtN(in.saCircuits, 0) + " + 1500·" + fmtN(in.laundryCircuits, 0) + " = ",
               va0(r.generalVa)));
  if (method == "std") {
    standardLines(in, r, m);
  } else if (method == "opt") {
    optionalLines(in, r, m);
  } else {
    iecLines(in, r, m);
  }
  // The optional method already holds the charger inside S_B; a line of its own there would show
  // the same load twice.
  if (method != "opt") {
    if (auto v = m.row("EV")) m.equation("EV (100%): P_EV", fmtN(in.evKw, 1) + "·1000", *v);
  }
  m.add(joinSpans({eqPlain("Total demand = Σ rows = "), eqBold(total0 + " VA"),
                   eqPlain("; I = total / V_divisor = " + total0 + "/" +
                           std::string(volts.divisorText) + " = "),
                   eqBold(amps1 + " A"),
                   eqPlain(r.serviceA ? " -> " + service + " A service" : " -> >400 A service")}));
  res.method = m.take();
  res.reference = joinSpans({citeLead(), SpanList{{kReference, SpanRole::plain}}});

  ResidentialBreakdown breakdown;
  // Keeps the calculation's row order, and the total comes from the result rather than from
  // summing the rounded texts.
  for (const ResRow& row : r.rows) breakdown.rows.push_back({row.label, va0(row.va)});
  breakdown.total = {"Total demand", va0(r.totalVa)};

  static_cast<CalcView&>(view) = CalcView::showing(std::move(res));
  view.breakdown = std::move(breakdown);
  return view;
}

}  // namespace korvane
