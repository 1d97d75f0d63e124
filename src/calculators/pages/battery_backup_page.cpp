/*
 * Turns the battery page's texts and choices into one finished view, or into a view of field
 * errors when a text breaks its rule. batteryBackupView checks the texts, converts the load to
 * watts, passes the numbers to backup and formats what comes back as headline, tiles, worked
 * equations and gauge values. The same runtime text from batteryHm goes to the headline, the first
 * tile and the gauge, so they cannot disagree. runtimeGaugeFraction separately maps hours onto the
 * gauge. Nothing is kept between calls.
 */
#include "calculators/pages/battery_backup_page.h"

#include <algorithm>
#include <cmath>

#include "calculators/calc_format.h"
#include "calculators/calculations/battery_backup.h"
#include "calculators/pages/hours_minutes.h"

namespace korvane {

namespace {

constexpr const char* kInvalid = "All values > 0; DoD & efficiency 1–100%.";
constexpr const char* kReference =
    "Ideal t = (Ah·V·DoD·η)/P. Peukert: t = H·(C/(I·H))^k where H = capacity rating period "
    "(e.g. C₂₀ → 20 h), k = Peukert exponent (flooded ~1.25, AGM ~1.12, gel ~1.15, LiFePO₄ "
    "~1.05). DoD limits: lead-acid ~50%, Li-ion ~80–90% for cycle life. Real runtime also "
    "affected by temperature and ageing.";
constexpr double kGaugeHours = 8;
constexpr double kDefaultPf = 0.9;

}  // namespace

// The index is used as it stands, so it must be a valid position in chems, the table
// batteryBackupView also reads for the chemistry's key.
ChemTexts chemTexts(int chem) {
  const Chem& c = chems.at(chem);
  return {numText(c.k), std::to_string(c.dod), std::to_string(c.eff)};
}

std::string batteryHm(double hours) { return hoursMinutes(hours, "—"); }

// The finite test must come first: clamp alone would show an infinite runtime as a full gauge and
// let NaN through. With the 8 h scale, 2 h gives 0.25 and 12 h gives 1.
double runtimeGaugeFraction(double hours) {
  if (!std::isfinite(hours)) return 0;
  return std::clamp(hours / kGaugeHours, 0.0, 1.0);
}

BatteryView batteryBackupView(const BatteryBackupState& state, const BatteryTexts& texts) {
  const std::initializer_list<FieldRule> positive{FieldRule::above0};
  const std::initializer_list<FieldRule> percent{FieldRule::above0, FieldRule::atMost100};
  const bool va = state.unit == "VA";
  // The fields are all read before ok() is asked, so one pass gathers every error. The power
  // factor text is read only for VA, so a bad value there cannot block a load in W or kW.
  FieldChecks checks;
  const double load = checks.require("load", texts.load, positive);
  // An empty factor means 0.9; outside (0, 1] it would give infinite or negative runtimes.
  const double pf =
      va ? checks.optional("pf", texts.pf, kDefaultPf, {FieldRule::above0, FieldRule::atMost1})
         : kDefaultPf;
  const double ah = checks.require("Ah", texts.ah, positive);
  const double vdc = checks.require("Vdc", texts.vdc, positive);
  const double strings = checks.require("strings", texts.strings, positive);
  const double dod = checks.require("dod", texts.dod, percent);
  const double eff = checks.require("eff", texts.eff, percent);
  const double k = checks.require("k", texts.k, positive);
  const double h = checks.require("H", texts.h, positive);

  BatteryView view;
  if (!checks.ok()) {
    // Only the CalcView part is replaced, which also replaces its inputs, so the dimming has to be
    // set after this assignment. The gauge keeps its defaults of 0 hours and no text.
    static_cast<CalcView&>(view) = CalcView::invalidFields(checks.take(), kInvalid);
    view.inputs["pf"].dimmed = !va;
    return view;
  }

  // backup takes real power in watts: 2 kW becomes 2000, and 1000 VA at a power factor of 0.9
  // becomes 900.
  const double loadW = state.unit == "kW" ? load * 1000 : va ? load * pf : load;
  const BackupResult b = backup(loadW, ah, vdc, strings, dod, eff, k, h);
  // With the opening values the printed formulas give about 1.24 h against an ideal 2.16 h, a loss
  // of about 43%. The figure turns negative if the Peukert runtime is the longer one.
  const double loss = (1 - b.peukertH / b.idealH) * 100;
  // Relative to the full rated capacity, without the depth of discharge: about 23.1 A from one 100
  // Ah string is 0.23 C.
  const double cRate = b.dcAmps / (ah * strings);
  const std::string runtime = batteryHm(b.peukertH);

  CalcResults r;
  r.headline = CalcHeadline{
      .label = "Backup runtime (Peukert)",
      .value = runtime,
      .valueSize = 30,
      .notes = {eqPlain("ideal " + batteryHm(b.idealH) + " · DC draw " + fmtN(b.dcAmps, 1) + " A"),
                eqPlain(std::string(chems.at(state.chem).key) + " · k=" + fmtN(k, 2) + " · DoD " +
                        fmtN(dod, 0) + "%")}};
  r.tiles = {
      resultTile("Runtime (Peukert)", fmtN(b.peukertH, 2), "h", true, runtime),
      resultTile("Runtime (ideal)", fmtN(b.idealH, 2), "h", true, "no Peukert"),
      resultTile("DC current", fmtN(b.dcAmps, 1), "A", true),
      resultTile("Usable energy", fmtN(b.usableWh, 0), "Wh", true),
      resultTile("Usable capacity", fmtN(b.usableAh, 0), "Ah", true, "×DoD"),
      resultTile("Load (real)", fmtN(loadW, 0), "W", state.unit != "W"),
      resultTile("Peukert loss", fmtN(loss, 0), "%", true, "vs ideal"),
      resultTile("C-rate", fmtN(cRate, 2), "C", true),
  };
  // These rounded texts are for display only. Results come from the unrounded numbers, so 51.2 V
  // appears as 51 in an equation whose result used 51.2.
  const std::string v0 = fmtN(vdc, 0);
  const std::string e0 = fmtN(eff, 0);
  const std::string c0 = fmtN(b.usableAh, 0);
  const std::string w0 = fmtN(loadW, 0);
  r.method = {
      eqLine("Usable C = Ah×strings×DoD = " + fmtN(ah, 0) + "×" + fmtN(strings, 0) + "×" +
                 fmtN(dod, 0) + "% = ",
             c0 + " Ah"),
      eqLine("DC current I = P/(V·η) = " + w0 + "/(" + v0 + "·" + e0 + "%) = ",
             fmtN(b.dcAmps, 1) + " A"),
      eqLine("Ideal t = C·V·η/P = " + c0 + "·" + v0 + "·" + e0 + "%/" + w0 + " = ",
             fmtN(b.idealH, 2) + " h"),
      eqLine("Peukert t = H·(C/(I·H))^k = " + fmtN(h, 0) + "·(" + c0 + "/(" + fmtN(b.dcAmps, 1) +
                 "·" + fmtN(h, 0) + "))^" + fmtN(k, 2) + " = ",
             fmtN(b.peukertH, 2) + " h"),
      eqLine("Usable energy = C·V·η = " + c0 + "·" + v0 + "·" + e0 + "% = ",
             fmtN(b.usableWh, 0) + " Wh"),
  };
  // A load in watts needs no conversion line. Otherwise the line quotes the load as typed.
  if (state.unit != "W") {
    const std::string how = state.unit == "kW" ? " kW × 1000" : " VA × PF " + fmtN(pf, 2);
    r.method.push_back(eqLine("Load = " + texts.load + how + " = ", w0 + " W"));
  }
  r.method.push_back(eqLine("Peukert loss = (1 - tP/tIdeal)·100 = ", fmtN(loss, 0) + "%"));
  r.method.push_back(eqLine("C-rate = I/(Ah·strings) = " + fmtN(b.dcAmps, 1) + "/(" + fmtN(ah, 0) +
                                "·" + fmtN(strings, 0) + ") = ",
                            fmtN(cRate, 2) + " C"));
  r.reference = joinSpans({citeLead(), SpanList{{kReference, SpanRole::plain}}});

  static_cast<CalcView&>(view) = CalcView::showing(std::move(r));
  view.inputs["pf"].dimmed = !va;
  view.gaugeHours = b.peukertH;
  view.gaugeText = runtime;
  return view;
}

}  // namespace korvane
