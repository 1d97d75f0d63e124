/*
 * Works out when an overcurrent relay operates for a given fault and supplies the geometry of its
 * time-current chart. The evaluation copies the chosen curve, the multiplier and the operating
 * point into a RelayDrawing, and the chart functions work from that alone. Table and chart times
 * come from the same helper, so the marked point lies on the plotted curve. Changing the standard
 * goes through pickRelayStandard, which keeps the curve key and multiplier suited to the new
 * standard.
 */
#include "calculators/pages/relay_setting_page.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "calculators/calc_format.h"

namespace korvane {

namespace {

constexpr char kIecReference[] =
    "IEC 60255-151: t = TMS·k/((I/Iₛ)^α − 1). SI k0.14/α0.02; VI 13.5/1.0; EI 80/2.0; LTI "
    "120/1.0. Valid for PSM > 1.";
constexpr char kIeeeReference[] =
    "IEEE C37.112: t = TD·(A/((I/Iₛ)^p − 1) + B). MI A0.0515/B0.114/p0.02; VI 19.61/0.491/2.0; "
    "EI 28.2/0.1217/2.0.";
constexpr char kReferenceTail[] =
    " PSM = plug-setting multiplier. Grade downstream/upstream relays with ≥0.3–0.4 s margin.";

// A template because the IEC and IEEE tables hold different curve types; it needs just a `key` in
// each entry.
template <typename Curves>
bool hasKey(const Curves& curves, const std::string& key) {
  return std::any_of(curves.begin(), curves.end(), [&](const auto& e) { return e.key == key; });
}

// Passes a pointer for the curve that is present and null for the other, with the standard's name
// alongside.
double trip(const RelayDrawing& d, double psm) {
  return tripTime(d.iec ? &*d.iec : nullptr, d.ieee ? &*d.ieee : nullptr, d.standard, psm,
                  d.multiplier);
}

}  // namespace

// Keeps the curve when its key also exists under the new standard and otherwise takes that table's
// first entry. The multiplier is reset in either case, since a TMS and a time dial are different
// scales.
void pickRelayStandard(RelaySettingState& state, int standard) {
  state.standard = standard;
  const bool ieee = standard == RelaySettingState::kIeee;
  const bool known = ieee ? hasKey(ieeeCurves, state.curve) : hasKey(iecCurves, state.curve);
  if (!known) state.curve = std::string(ieee ? ieeeCurves[0].key : iecCurves[0].key);
  state.multiplier = ieee ? "5" : "0.3";
}

// Pairs each curve's key with its display name, in table order; a standard other than kIeee lists
// the IEC curves.
std::vector<std::pair<std::string, std::string>> relayCurveOptions(int standard) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto add = [&out](const auto& curves) {
    for (const auto& e : curves) out.emplace_back(std::string(e.key), std::string(e.curve.name));
  };
  if (standard == RelaySettingState::kIeee) {
    add(ieeeCurves);
  } else {
    add(iecCurves);
  }
  return out;
}

RelaySettingView evaluateRelaySetting(const RelaySettingState& s) {
  RelaySettingView view;
  const bool ieee = s.standard == RelaySettingState::kIeee;
  // Set before the checks so that the error view has them too. The code below fills single members
  // instead of assigning the whole base, so they survive.
  view.inputs[kRlStandard].selection = s.standard;
  view.inputs[kRlMultiplier].label = ieee ? "Time Dial (TD)" : "TMS";

  FieldChecks checks;
  const double ctP = checks.require(kRlCtPrimary, s.ctPrimary, {FieldRule::above0});
  const double pickup = checks.require(kRlPickup, s.pickup, {FieldRule::above0});
  const double multiplier = checks.require(kRlMultiplier, s.multiplier, {FieldRule::above0});
  const double fault = checks.require(kRlFault, s.fault, {FieldRule::above0});
  // Zero is allowed here, unlike in the other checked fields, because it means the highset is off.
  const double highset = checks.require(kRlHighset, s.highset, {FieldRule::atLeast0});
  if (!checks.ok()) {
    view.invalid = checks.take();
    view.message = CalcMessage{"Enter positive CT, pickup, TMS/TD and fault current."};
    return view;
  }
  // An empty secondary rating counts as 1 A.
  const double ctS = parseField(s.ctSecondary).value_or(1);

  RelayDrawing d{.standard = ieee ? "ieee" : "iec", .multiplier = multiplier};
  std::string name;
  if (ieee) {
    const CurveIeee* c = findCurve(ieeeCurves, s.curve);
    // An unknown key falls back to the table's first curve. The curve is stored by value, so the
    // drawing does not depend on the tables or the state afterwards.
    d.ieee = c ? *c : ieeeCurves[0].curve;
    name = d.ieee->name;
  } else {
    const CurveIec* c = findCurve(iecCurves, s.curve);
    d.iec = c ? *c : iecCurves[0].curve;
    name = d.iec->name;
  }
  // A 2000 A fault on a 400 A pickup gives a PSM of 5. With k 0.14, α 0.02 and TMS 0.3 the time is
  // 0.3·0.14/(5^0.02 − 1), about 1.284 s.
  d.psm = fault / pickup;
  d.seconds = trip(d, d.psm);
  // At a PSM of exactly 1 the curve's denominator is zero, so the relay counts as operating just
  // above it.
  const bool trips = d.psm > 1;
  const bool hasHighset = highset > 0;  // 0 switches the instantaneous element off
  // The highset is entered as a multiple of pickup: 8 on a 400 A pickup is 3200 A. A fault equal
  // to that level already counts as instantaneous.
  const double highsetA = highset * pickup;
  const bool instantaneous = hasHighset && fault >= highsetA;
  // Refers the pickup to the CT's secondary side: 400 A on a 500/5 CT is 4 A, a plug setting of
  // 80%.
  const double secondary = pickup / ctP * ctS;
  const double plug = pickup / ctP * 100;
  const std::string psmText = fmtN(d.psm, 2);
  const std::string tText = fmtN(d.seconds, 3);
  const std::string pickupText = fmtN(pickup, 0);

  CalcResults out;
  out.headline = CalcHeadline{
      .label = "Operating time",
      .value = trips ? tText + " s" : "no trip",
      .valueSize = 32,
      .notes = {joinSpans({hintText("PSM = I/Iₛ = "), hintBold(psmText)}),
                hintText(name + " · " + (ieee ? "TD" : "TMS") + " " + fmtN(multiplier, 2))}};
  out.tiles = {
      resultTile("PSM (I/Iₛ)", psmText, "", true),
      resultTile("Trip time", trips ? tText : "∞", "s", true),
      resultTile("Pickup (secondary)", fmtN(secondary, 2), "A", true,
                 "plug " + fmtN(plug, 0) + "%"),
  };
  // The last tile has two uses: the highset level when that element is on, otherwise the constants
  // of the chosen curve.
  if (hasHighset) {
    out.tiles.push_back(resultTile("Highset pickup", fmtN(highsetA, 0), "A", true,
                                   instantaneous ? "instantaneous trip" : "IDMT region"));
  } else {
    CalcResultTile constants =
        resultTile("Curve constants",
                   ieee ? "A " + numText(d.ieee->a)
                        : "k " + numText(d.iec->k) + " / α " + numText(d.iec->alpha),
                   "", false);
    constants.valueSize = 16;
    out.tiles.push_back(std::move(constants));
  }
  out.method = {
      eqLine("PSM = I_fault / Iₛ = " + fmtN(fault, 0) + " / " + pickupText + " = ", psmText),
      eqLine(ieee ? "t = TD·(A/(PSM^p - 1) + B) = " + fmtN(multiplier, 1) + "·(" +
                        numText(d.ieee->a) + "/(" + psmText + "^" + numText(d.ieee->p) +
                        " - 1) + " + numText(d.ieee->b) + ") = "
                  : "t = TMS·k/(PSM^α - 1) = " + fmtN(multiplier, 2) + "·" + numText(d.iec->k) +
                        "/(" + psmText + "^" + numText(d.iec->alpha) + " - 1) = ",
             tText + " s"),
      eqLine("Pickup (secondary) = Iₛ/CT_p · CT_s = " + pickupText + "/" + numText(ctP) + " · " +
                 numText(ctS) + " = ",
             fmtN(secondary, 2) + " A"),
      eqLine("Plug % = Iₛ/CT_p · 100 = " + pickupText + "/" + numText(ctP) + " · 100 = ",
             fmtN(plug, 0) + "%"),
  };
  // Warnings and the highset verdict follow the formulas, so the arithmetic stays visible even
  // when the relay does not pick up.
  if (!trips) out.method.push_back(eqPlain("⚠ PSM ≤ 1 — relay does not pick up (no operation)."));
  if (hasHighset) {
    out.method.push_back(eqPlain(
        "Highset = " + numText(highset) + "×Iₛ = " + fmtN(highsetA, 0) + " A -> " +
        (instantaneous ? "instantaneous element trips first" : "below highset, IDMT governs")));
  }
  out.reference = joinSpans(
      {citeLead(), plainText(std::string(ieee ? kIeeeReference : kIecReference) + kReferenceTail)});
  view.results = std::move(out);
  view.drawing = std::move(d);
  return view;
}

// Logarithmic axis: a PSM of 1.1 lies at x = 52 and 30 at x = 452, so a PSM of 5 lands at about
// 235. The input must be positive for the logarithm.
double relayTccX(double psm) {
  const double lo = std::log10(1.1);
  return 52 + 400 * (std::log10(psm) - lo) / (std::log10(30.0) - lo);
}

// Four decades over 230 units with y growing downwards: 100 s is at 20, 1 s at 135 and 0.01 s at
// 250. Clamping pins times outside that range to an edge and keeps zero out of the logarithm.
double relayTccY(double seconds) {
  return 20 + 230 * (2 - std::log10(std::clamp(seconds, 0.01, 100.0))) / 4;
}

std::vector<DesignPoint> relayTccCurve(const RelayDrawing& d) {
  std::vector<DesignPoint> points;
  // Multiplying by 1.06 spaces the samples evenly on the logarithmic axis. Starting at 1.1 avoids
  // the pole at 1, and the last sample falls near 28.7.
  for (double psm = 1.1; psm <= 30; psm *= 1.06) {
    const double t = trip(d, psm);
    // Times above 100 s are left out; the clamp in relayTccY would otherwise draw them as a flat
    // line along the top edge.
    if (std::isfinite(t) && t <= 100) points.push_back({relayTccX(psm), relayTccY(t)});
  }
  return points;
}

std::optional<DesignPoint> relayTccPoint(const RelayDrawing& d) {
  // No point is given for a relay that does not pick up or whose time is off the chart. The
  // negated comparison also rejects a NaN PSM.
  if (!(d.psm > 1) || !std::isfinite(d.seconds) || d.seconds > 100) return std::nullopt;
  return DesignPoint{relayTccX(d.psm), relayTccY(d.seconds)};
}

}  // namespace korvane
