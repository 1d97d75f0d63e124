/*
 * Evaluates the voltage drop of a cable run and lays out its voltage profile drawing.
 * voltageDropView checks the texts, converts the load to a current and the length to metres, and
 * hands them to vdrop() with the cross-section from vdGetA. The drop is judged against vdLim and
 * written out as tiles, method steps, chips and a citation. Valid or not, the page gets its labels
 * and visible fields from applyChoiceStates, which has to run after the CalcView part is assigned.
 * runGeometry separately scales a drop and a limit for the drawing.
 */
#include "calculators/pages/voltage_drop_page.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "calculators/calc_format.h"
#include "calculators/calculations/voltage_drop.h"
#include "calculators/calculations/wire_size.h"
#include "engine/number_text.h"

namespace korvane {

namespace {

constexpr const char* kCheckInputs =
    "Check inputs — currents/lengths/voltages must be valid & non-negative.";
constexpr const char* kPfAboveOne = "Power factor cannot exceed 1.";
constexpr std::string_view kAwgSuffix = " AWG";

// Both limit tiers are the same under every standard: (lower, upper) per cent.
constexpr std::array<double, 2> kLimits{3, 5};

constexpr const char* kLimitTexts[] = {
    "IEC 60364 — ≤5% general, 3% lighting.",
    "BS 7671 — 3% lighting / 5% other.",
    "NEC 210.19/215.2 IN — 3% branch / 5% total (advisory).",
    "CEC 8-102 — 3% feeder/branch, 5% total (feeder-3% in strict tier).",
};

// Cuts the suffix when present, so "14 AWG" becomes "14", and returns other names unchanged. The
// result points into the caller's characters and is valid only as long as they are.
constexpr std::string_view awgKey(std::string_view necName) {
  return necName.ends_with(kAwgSuffix) ? necName.substr(0, necName.size() - kAwgSuffix.size())
                                       : necName;
}

// Serves the citation text only; the reactance in the chips comes from the calculation's result. A
// code missing from the table gives NaN.
double reactanceAt50Hz(std::string_view cable) {
  for (const CableReactance& c : kCableReactance50Hz) {
    if (c.code == cable) return c.ohmPerKmAt50Hz;
  }
  return NAN;
}

SpanList chip(std::string_view lead, std::string_view figure, std::string_view tail) {
  return joinSpans({eqPlain(lead), eqBold(figure), eqPlain(tail)});
}

// Lists the intermediate values behind the result. The current appears only for a load in kW,
// since otherwise it is the typed load itself, and the reactance only for AC. The conductor count
// is appended from two parallel conductors upwards.
std::vector<SpanList> chipsOf(const VoltageDropState& state, const VdResult& res, double current,
                              double area, double lengthM, double tempC) {
  std::vector<SpanList> chips;
  if (state.loadUnit == "kW") chips.push_back(chip("I = ", fmtP(current), " A"));
  chips.push_back(chip("R(" + numText(tempC) + "°C) = ", fmtP(res.rOhmKm, 3), " Ω/km/cond"));
  if (!state.dc()) chips.push_back(chip("X = ", fmtP(res.xOhmKm, 3), " Ω/km"));
  std::string csaTail = " mm²";
  if (state.parallel >= 2) csaTail += " × " + std::to_string(state.parallel) + "∥";
  chips.push_back(chip("CSA = ", fmtP(area, 2), csaTail));
  chips.push_back(chip("L = ", fmtP(lengthM, 1), " m"));
  return chips;
}

std::string citeText(const VoltageDropState& state) {
  std::string x = "n/a (DC).";
  if (!state.dc()) {
    const std::string_view cable = VoltageDropState::kCables[state.cable];
    x = numText(reactanceAt50Hz(cable)) + " Ω/km @50Hz " +
        (cable == "uni" ? "single-core" : "multicore") + " (AS/NZS 3008 / IEC 60287), scaled by f.";
  }
  return "ρ₂₀ Cu 0.01851 / Al 0.0294 Ω·mm²/m, α 0.004 /°C, R at conductor temp (Cenelec TR "
         "50480 / IEC 60909-0). X " +
         x + " Limit " + kLimitTexts[state.standard];
}

// Writes into view.inputs, which any assignment of the CalcView part replaces, so it must be
// called after that assignment. Item 0 of the tier labels is the lower limit, matching the order
// of kLimits. The power factor and frequency are hidden for DC.
void applyChoiceStates(const VoltageDropState& state, CalcView& view) {
  const std::array<std::string, 2> tiers = vdTierLabels(state.standard);
  CalcInputState& tier = view.inputs[kVdTier];
  tier.items = std::vector<std::string>(tiers.begin(), tiers.end());
  tier.selection = state.lowerTier ? 0 : 1;
  view.inputs[kVdLoad.key].label =
      state.loadUnit == "kW" ? "Load — power (kW)" : "Load — current (A)";
  view.inputs[kVdPf.key].shown = !state.dc();
  view.inputs[kVdFreq].shown = !state.dc();
}

}  // namespace

// The keys are views onto the names in kNec75C, not copies. VoltageDropState::awg has to hold one
// of these shortened keys for vdGetA to find its area.
std::vector<AwgSize> awgSizes() {
  std::vector<AwgSize> out;
  for (const NecAmpRow& row : kNec75C) out.push_back({awgKey(row.name), row.areaMm2});
  return out;
}

std::string iecSizeLabel(double mm2) { return doubleText(mm2) + " mm²"; }

// Any unit other than "awg" takes the metric size. An AWG key that matches no row gives NaN.
double vdGetA(const VoltageDropState& state) {
  if (state.csaUnit != "awg") return state.csaMm2;
  for (const AwgSize& size : awgSizes()) {
    if (size.key == state.awg) return size.areaMm2;
  }
  return NAN;
}

double vdLim(const VoltageDropState& state) { return kLimits[state.lowerTier ? 0 : 1]; }

// Relies on the order of kStandards: indices 2 and up are the NEC and CEC, which speak of branch
// and total, while the IEC and BS entries before them speak of lighting and power. The percentages
// in the labels repeat kLimits and must change with it.
std::array<std::string, 2> vdTierLabels(int standard) {
  if (standard >= 2) return {"Branch (3%)", "Total (5%)"};
  return {"Lighting (3%)", "Power (5%)"};
}

VoltageDropView voltageDropView(const VoltageDropState& state, const VdTexts& texts) {
  const bool ac = !state.dc();
  const std::string material = VoltageDropState::kMaterials[state.material];
  // Dereferenced below, so each name in kMaterials needs an entry in the material table.
  const ConductorMaterial* constants = findConductorMaterial(material);

  FieldChecks checks;
  const double load = checks.require(kVdLoad.key, texts.load, {FieldRule::atLeast0});
  const double length = checks.require(kVdLength.key, texts.length, {FieldRule::atLeast0});
  const double temp = checks.require(kVdTemp.key, texts.temp, {FieldRule::anyNumber});
  // Below about −230 °C the resistance factor turns negative and every drop would pass.
  if (!std::isnan(temp) && 1 + constants->alpha * (temp - 20) <= 0) checks.mark(kVdTemp.key);
  // A source of 0 V gives no drop per cent to judge, so it would always pass.
  const double source = checks.require(kVdSource.key, texts.source, {FieldRule::above0});
  // DC keeps a power factor of 1, and its hidden field is not checked, so leftover text there
  // cannot block the result.
  double pf = 1.0;
  if (ac) {
    pf = checks.require(kVdPf.key, texts.pf, {FieldRule::atLeast0, FieldRule::atMost1});
    // A power in kW at a power factor of 0 draws an infinite current.
    if (state.loadUnit == "kW" && pf == 0) checks.mark(kVdPf.key);
  }

  VoltageDropView view;
  if (!checks.ok()) {
    // The text is parsed again because the message depends on the reason for the failure. A power
    // factor above 1 gets its own message even when other fields are wrong as well.
    const std::optional<double> readPf = ac ? parseField(texts.pf) : std::nullopt;
    const bool pfAboveOne = readPf && *readPf > 1;
    static_cast<CalcView&>(view) =
        CalcView::invalidFields(checks.take(), pfAboveOne ? kPfAboveOne : kCheckInputs);
    applyChoiceStates(state, view);
    return view;
  }

  const std::string system = VoltageDropState::kSystems[state.system];
  const double area = vdGetA(state);
  // The factor is metres per typed unit: 100 ft becomes 100 · 0.3048 = 30.48 m.
  const double lengthM = length * state.lengthFactor;
  double current = load;
  // The source voltage is taken as line-to-line for three phases, hence the √3. For 10 kW at 400 V
  // and a power factor of 0.85 this gives 25 A for DC, 29.4 A for one phase and 17.0 A for three.
  if (state.loadUnit == "kW") {
    const double watts = load * 1000;
    if (system == "dc") {
      current = watts / source;
    } else if (system == "1ph") {
      current = watts / (source * pf);
    } else {
      current = watts / (std::numbers::sqrt3 * source * pf);
    }
  }
  const VdResult res = vdrop({material, system, VoltageDropState::kCables[state.cable], area, temp,
                              state.parallel, double(state.freqHz), pf, current, lengthM, source});
  const double limit = vdLim(state);
  // A drop equal to the limit passes. The comparison uses the unrounded value, so a drop slightly
  // over the limit is reported as exceeding it even if the tile's rounded figure looks equal.
  const bool pass = res.dropPct <= limit;

  CalcResults r;
  CalcResultTile drop = resultTile("Drop %", fmtP(res.dropPct, 2), "%", true);
  drop.tone = pass ? CalcTone::ok : CalcTone::error;
  drop.badge = std::string(pass ? "PASS" : "EXCEEDS") + " ≤ " + numText(limit) + "%";
  const KiloScaled loss = scaleKilo(res.lossW);
  const std::string lossUnit = loss.prefix.empty() ? "W" : "kW";
  r.tiles = {
      resultTile("Voltage drop", fmtP(res.dropV), "V", true),
      drop,
      resultTile("Voltage at load", fmtP(res.loadV), "V", true),
      resultTile("Power loss", fmtP(loss.value), lossUnit, true),
  };

  const double rho = constants->rho20;
  // ρ is in Ω·mm²/m, so the 1000 turns Ω/m into Ω/km: with the cited copper value, 0.01851 / 16 ·
  // 1000 is about 1.157 Ω/km.
  const std::string r20 = fmtP(rho / area * 1000, 3);
  // The drop counts the way out and back, factor 2, except for three phases, where it is √3. The
  // loss counts conductors instead, 3 or 2, so the two factors are kept apart.
  const std::string k = system == "3ph" ? "√3" : "2";
  const std::string m = system == "3ph" ? "3" : "2";
  const std::string n = std::to_string(state.parallel);
  const std::string i = numText(current);
  const std::string l = fmtP(lengthM, 1);
  const std::string v = numText(source);
  const std::string dropV = fmtP(res.dropV);
  r.method.push_back(
      eqPlain("R₂₀ = ρ/A = " + numText(rho) + "/" + fmtP(area, 2) + " = " + r20 + " Ω/km"));
  r.method.push_back(eqLine("R(" + numText(temp) + "°C) = R₂₀·[1+α(T−20)] = " + r20 + "·[1+" +
                                numText(constants->alpha) + "·" + fmtP(temp - 20, 0) + "] = ",
                            fmtP(res.rOhmKm, 3) + " Ω/km"));
  if (ac) {
    r.method.push_back(eqPlain("Vᴅ = " + k + "·I·L·(R·cosφ + X·sinφ)/N"));
    r.method.push_back(eqLine("= " + k + "·" + i + "·" + l + "·(R·" + numText(pf) + " + X·" +
                                  fmtP(sinPhiOf(pf), 3) + ")/" + n + " = ",
                              dropV + " V"));
  } else {
    r.method.push_back(eqLine("Vᴅ = 2·I·R·L /N = 2·" + i + "·(R/N)·" + l + " = ", dropV + " V"));
  }
  r.method.push_back(
      eqLine("V_load = V − Vᴅ = " + v + " − " + dropV + " = ", fmtP(res.loadV) + " V"));
  r.method.push_back(
      eqLine("%drop = Vᴅ/V·100 = " + dropV + "/" + v + "·100 = ", fmtP(res.dropPct, 2) + "%"));
  r.method.push_back(eqPlain("Pₗₒₛₛ = " + m + "·I²·R(T)·L/N"));
  // The resistance is divided by 1000 to give Ω/m, because the length beside it is in metres.
  r.method.push_back(eqLine(
      "= " + m + "·" + i + "²·" + precisionText(res.rOhmKm / 1000, 4) + "·" + l + "/" + n + " = ",
      fmtP(loss.value) + " " + lossUnit));
  r.reference = joinSpans({citeLead(), SpanList{{citeText(state), SpanRole::plain}}});

  static_cast<CalcView&>(view) = CalcView::showing(std::move(r));
  // Chips, like the inputs, belong to the CalcView part, so they are filled in after showing() has
  // replaced it.
  view.chips = chipsOf(state, res, current, area, lengthM, temp);
  applyChoiceStates(state, view);
  view.drawing = VdDrawing{source, res.loadV, res.dropPct, limit, pass};
  return view;
}

RunGeometry runGeometry(double dropPct, double limitPct) {
  constexpr double kSpan = 86 * 0.78;
  const double top = std::max({limitPct, dropPct, 0.01});
  const double d = std::min(dropPct / top * kSpan + 6, 79.12);
  return {d,
          limitPct / top * kSpan + RunGeometry::kStart.y,
          {RunGeometry::kEndX, RunGeometry::kStart.y + d}};
}

}  // namespace korvane
