/*
 * Recommends a conductor size for a load and explains the choice. wireSizeView checks the texts,
 * turns the load into a design current and passes it to sizeWire(), which picks one size by
 * ampacity and one by voltage drop. There are three outcomes: marked fields with a message,
 * guidance when no tabulated size fits, or full results with a drawing. Each of them assigns the
 * CalcView part first and then calls applyChoiceStates, which would otherwise be overwritten.
 * xsecGeometry separately turns an area into the radii of the cross-section drawing.
 */
#include "calculators/pages/wire_size_page.h"

#include <algorithm>
#include <cmath>

#include "calculators/calc_format.h"
#include "calculators/calculations/wire_size.h"

namespace korvane {

namespace {

constexpr const char* kAllPositive = "All values > 0 (PF ≤ 1).";
constexpr const char* kPfAboveOne = "PF cannot exceed 1.";
constexpr std::uint32_t kGovernsColor = 0xFF063AD7;  // accent blue

// Cites only the ampacity table of the chosen standard. The installation method is named just for
// the IEC, the same condition under which its input is shown; the derating and voltage drop
// sources are common to both.
std::string referenceText(const WireSizeState& state) {
  std::string text = "Ampacity ";
  if (state.iec()) {
    text += std::string("IEC 60364-5-52 Table B.52.4, Method ") +
            WireSizeState::kMethodCodes[state.method] + ", 3 loaded conductors.";
    text += " Al via ×0.78, XLPE via ×1.26 uplift.";
  } else {
    text += "NEC 310.16, 75°C column, Cu/Al.";
  }
  return text +
         " Derating Ca + Cg. Voltage drop ρ₂₀ Cu 0.01851 / Al 0.0294 Ω·mm²/m, α 0.004, R at "
         "conductor temp — Cenelec TR 50480 / IEC 60909-0. Parallel min 50 mm² Cu / 70 mm² Al.";
}

// Sets what depends on the choices rather than on the typed texts, so it is needed on the failing
// paths too: the load's label follows its unit, the power factor is hidden for DC and the method
// is shown for the IEC only.
void applyChoiceStates(const WireSizeState& state, CalcView& view) {
  view.inputs[kWsLoad.key].label =
      state.loadUnit == "kW" ? "Load — power (kW)" : "Load — current (A)";
  view.inputs[kWsPf.key].shown = !state.dc();
  view.inputs[kWsMethod].shown = state.iec();
}

// Builds the tile of one of the two candidate sizes; the badge marks the one that decided the
// recommendation.
CalcResultTile pickTile(std::string label, const AmpRow& row, bool governs, std::string note) {
  CalcResultTile t = resultTile(std::move(label), row.name, "", true, std::move(note));
  t.valueSize = 20;
  if (governs) {
    t.badge = "GOVERNS";
    t.badgeColor = kGovernsColor;
  }
  return t;
}

}  // namespace

WireSizeView wireSizeView(const WireSizeState& state, const WsTexts& texts) {
  const bool ac = !state.dc();
  FieldChecks checks;
  const double load = checks.require(kWsLoad.key, texts.load, {FieldRule::above0});
  const double volts = checks.require(kWsVolts.key, texts.volts, {FieldRule::above0});
  const double length = checks.require(kWsLength.key, texts.length, {FieldRule::above0});
  const double ambient = checks.require(kWsAmbient.key, texts.ambient, {FieldRule::anyNumber});
  const double limit = checks.require(kWsDropLimit.key, texts.dropLimit, {FieldRule::above0});
  // For DC the factor is fixed at 1 and its hidden text is ignored, so it can neither fail the
  // check nor affect the sizing.
  const double pf =
      ac ? checks.require(kWsPf.key, texts.pf, {FieldRule::above0, FieldRule::atMost1}) : 1.0;

  WireSizeView view;
  if (!checks.ok()) {
    // Parsed again only to choose the message: a power factor above 1 is named specifically, even
    // if other fields fail too, and every other failure gets the general text.
    const std::optional<double> readPf = ac ? parseField(texts.pf) : std::nullopt;
    const bool pfAboveOne = readPf && *readPf > 1;
    static_cast<CalcView&>(view) =
        CalcView::invalidFields(checks.take(), pfAboveOne ? kPfAboveOne : kAllPositive);
    applyChoiceStates(state, view);
    return view;
  }

  const std::string system = WireSizeState::kSystems[state.system];
  const std::string material = WireSizeState::kMaterials[state.material];
  const double ib = loadToIb(state.loadUnit, system, load, volts, pf);
  const WsResult res =
      sizeWire({WireSizeState::kStandards[state.standard], material,
                WireSizeState::kInsulations[state.insulation], system, state.method, state.grouped,
                ambient, ib, length, volts, pf, limit});
  // The input is valid here, so no field is marked; the view gets advice instead of results, and
  // the drawing stays empty.
  if (res.failed) {
    // The load is to blame only when no size carries it; a drop no size meets is the run's.
    static_cast<CalcView&>(view) = CalcView::guidance(
        res.failedPick == kPickVoltageDrop
            ? "No tabulated size keeps the drop within " + fmtN(limit, 1) +
                  "% — shorten the run, raise the limit or use parallel conductors."
            : "Load (" + fmtN(ib) +
                  " A) exceeds the largest tabulated size — use parallel "
                  "conductors.");
    applyChoiceStates(state, view);
    return view;
  }

  const double d = res.caCg;
  // This is the drop at the size picked for voltage drop, which can differ from the recommended
  // size whose drop the headline shows. wsVdrop is divided by the supply voltage for a percentage:
  // 5 V on 400 V is 1.25%.
  const double dropPickPct =
      wsVdrop(material, system, ib, length, res.dropRow.areaMm2, res.condTempC, pf) / volts * 100;
  // The two tiles receive this flag and its negation, so exactly one carries the badge.
  const bool byAmpacity = res.governs == kPickAmpacity;
  const std::string ibText = fmtN(ib) + " A";

  CalcResults r;
  // The interface font in bold accent blue: the role of a bold Greek run.
  const SpanList governs{{res.governs, SpanRole::boldGreek}};
  r.headline =
      CalcHeadline{.label = "Recommended conductor",
                   .value = res.chosen.name,
                   .valueSize = 28,
                   .tone = CalcTone::none,
                   .notes = {joinSpans({hintText("design current Ib = "), hintBold(ibText)}),
                             joinSpans({hintText("governed by "), governs,
                                        hintText(" · Iz " + fmtN(res.iz) + " A · drop " +
                                                 fmtN(res.dropPct, 2) + "%")})}};
  // The ampacity tile derates the tabulated current before comparing it with Ib, which is the same
  // test as comparing the table with the required It: at Ca·Cg = 0.8 a design current of 40 A
  // needs a tabulated 50 A, and 50 · 0.8 is 40 again.
  r.tiles = {
      pickTile("By ampacity", res.ampRow, byAmpacity,
               "Iz " + fmtN(res.ampRow.it * d) + " A ≥ " + ibText),
      pickTile("By voltage drop", res.dropRow, !byAmpacity,
               fmtN(dropPickPct, 2) + "% ≤ " + fmtN(limit, 1) + "%"),
      resultTile("Derating Ca·Cg", fmtN(d, 2), "", true,
                 "Ca " + fmtN(res.ca, 2) + " · Cg " + fmtN(res.cg, 2)),
      resultTile("Required It", fmtN(res.itReq), "A", true, "Ib ÷ (Ca·Cg)"),
  };

  const bool three = system == "3";
  std::string ibFormula = "Ib = ";
  // A load typed in amperes is already the design current, so no formula is shown for it. For kW,
  // √3 appears for three phases and cosφ for AC.
  if (state.loadUnit == "kW") {
    ibFormula += std::string("P/(") + (three ? "√3·" : "") + "V" + (ac ? "·cosφ" : "") + ") = ";
  }
  // The steps follow the order of the decision: design current, derating, size by ampacity, drop,
  // and the larger size. The drop step uses √3 for three phases and 2 otherwise, and leaves out
  // the reactance term for DC.
  r.method = {
      eqLine(ibFormula, ibText),
      eqLine("Ca=" + fmtN(res.ca, 2) + " (" + numText(ambient) + "°C), Cg=" + fmtN(res.cg, 2) +
                 " (" + std::to_string(state.grouped) + " circuits) → It,req = " + fmtN(ib) + "/" +
                 fmtN(d, 3) + " = ",
             fmtN(res.itReq) + " A"),
      eqLine("Smallest tabulated Iz ≥ Ib → ", res.ampRow.name),
      eqLine("Drop (R at " + numText(res.condTempC) + "°C): " + (three ? "√3" : "2") + "·Ib·L·" +
                 (ac ? "(R·cosφ+X·sinφ)" : "R") + " = ",
             fmtN(res.dropV) + " V = " + fmtN(res.dropPct, 2) + "%"),
      eqLine("Recommended = larger of the two = ", res.chosen.name),
  };
  r.reference = joinSpans({citeLead(), SpanList{{referenceText(state), SpanRole::plain}}});

  static_cast<CalcView&>(view) = CalcView::showing(std::move(r));
  applyChoiceStates(state, view);
  view.drawing = WsDrawing{res.chosen.name, res.chosen.areaMm2, material};
  return view;
}

// The radius grows with the square root, so the drawn conductor area is proportional to the real
// one until the radius reaches kMaxRadius. If the cap is not reached, 16 mm² gives a radius of 20,
// followed by 30 and 40. The last value is derived from the outermost radius and the centre, so it
// moves with the size.
XsecGeometry xsecGeometry(double areaMm2) {
  const double r = std::min(5 * std::sqrt(areaMm2), XsecGeometry::kMaxRadius);
  return {r, r + 10, r + 20, r + 20 + XsecGeometry::kCentre.y + 22};
}

}  // namespace korvane
