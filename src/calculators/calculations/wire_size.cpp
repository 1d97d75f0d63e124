/*
 * Sizes a conductor by making two independent picks from one candidate list and keeping the
 * larger. The standard, material, insulation and method select the list, while ambient temperature
 * and grouping give a derating factor for its capacities. The drop pick ignores that factor and
 * uses the resistance at the conductor's operating temperature. Lookups that find nothing yield an
 * empty list or NaN, which ends as a failed result instead of an exception.
 */
#include "calculators/calculations/wire_size.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "calculators/calculations/voltage_drop.h"
#include "engine/number_text.h"

namespace korvane {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Reactance of the drop, only counted from this area up.
constexpr double kWsReactanceOhmPerM = 0.08 / 1000;
constexpr double kWsReactanceFromMm2 = 50;

std::span<const WsAmbientPoint> ambientTable(const WsInput& in) {
  if (in.standard == "nec") return ambNec75;
  if (in.insulation == "xlpe") return ambXlpe;
  return ambPvc;
}

// Systems other than three-phase, DC included, count two conductors per circuit.
int currentCarryingConductors(std::string_view system) { return system == "3" ? 3 : 2; }

std::vector<AmpRow> necRows(std::string_view material) {
  std::vector<AmpRow> rows;
  for (const auto& row : kNec75C) {
    std::optional<double> it;
    if (material == "Cu") it = row.cu;
    if (material == "Al") it = row.al;
    // A size without a value for the material is left out, so 14 AWG is no candidate in aluminium,
    // and an unknown material yields no rows.
    if (it) rows.push_back({row.areaMm2, std::string(row.name), *it});
  }
  return rows;
}

std::vector<AmpRow> iecRows(std::string_view material, std::string_view insulation, int method) {
  std::vector<AmpRow> rows;
  // The method indexes the row array below, so it must be checked first.
  if (method < 0 || method >= static_cast<int>(b52_4Cu.front().it.size())) return rows;
  // The factors multiply: aluminium with XLPE gives 1.26 · 0.78 = 0.9828 of the copper / PVC
  // capacity.
  const double factor = (insulation == "xlpe" ? kIecXlpeFactor : 1.0) *
                        (material == "Al" ? kIecAluminiumFactor : 1.0);
  for (const auto& row : b52_4Cu) {
    rows.push_back({row.areaMm2, doubleText(row.areaMm2) + " mm²", row.it[method] * factor});
  }
  return rows;
}

}  // namespace

WsResult WsResult::error(std::string_view failedPick) {
  WsResult r;
  r.failed = true;
  r.failedPick = std::string(failedPick);
  return r;
}

double loadToIb(std::string_view unit, std::string_view system, double load, double voltage,
                double pf) {
  if (unit == "A") return load;
  if (unit != "kW") return kNaN;
  if (system == "dc") return load * 1000 / voltage;
  if (system == "3") return load * 1000 / (std::numbers::sqrt3 * voltage * pf);
  return load * 1000 / (voltage * pf);
}

double wsVdrop(std::string_view material, std::string_view system, double ib, double length,
               double areaMm2, double tempC, double pf) {
  const double r = conductorOhmPerM(material, areaMm2, tempC);
  const bool dc = system == "dc";
  const double x = !dc && areaMm2 >= kWsReactanceFromMm2 ? kWsReactanceOhmPerM : 0;
  const double cosPhi = dc ? 1 : pf;
  const double sinPhi = dc ? 0 : sinPhiOf(pf);
  // Outside three-phase the current flows out and back, so the one-way length counts twice.
  const double k = system == "3" ? std::numbers::sqrt3 : 2.0;
  return k * ib * length * (r * cosPhi + x * sinPhi);
}

std::vector<AmpRow> ampTable(std::string_view standard, std::string_view material,
                             std::string_view insulation, int method) {
  if (standard == "nec") return necRows(material);
  if (standard == "iec") return iecRows(material, insulation, method);
  return {};
}

double wsInterp(std::span<const WsAmbientPoint> table, double x) {
  if (table.empty()) return 1;
  if (x <= table.front().tempC) return table.front().factor;
  if (x >= table.back().tempC) return table.back().factor;
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    const auto& lo = table[i];
    const auto& hi = table[i + 1];
    if (lo.tempC <= x && x <= hi.tempC) {
      // For PVC at 32.5 °C, halfway between 1.00 and 0.94, this gives 0.97.
      return lo.factor + (x - lo.tempC) / (hi.tempC - lo.tempC) * (hi.factor - lo.factor);
    }
  }
  return 1;
}

double groupingFactor(std::string_view standard, std::string_view system, int grouped) {
  // Guards the table index below and keeps the conductor product at 30 or less, which the last NEC
  // band still covers.
  if (grouped < 1 || grouped > static_cast<int>(kIecGrouping.size())) return kGroupingFallback;
  if (standard != "nec") return kIecGrouping[grouped - 1];
  // Three three-phase circuits make 9 conductors and get 0.7; a fourth makes 12 and drops to 0.5.
  const int conductors = grouped * currentCarryingConductors(system);
  for (const auto& band : kNecGroupingByConductors) {
    if (conductors <= band.maxConductors) return band.factor;
  }
  return kGroupingFallback;
}

// For example, 16 A over 30 m at 230 V single-phase, copper / PVC, method C, 30 °C, one circuit,
// power factor 1 and a 3 % limit: 1.5 mm² carries 17.5 A, but 2.5 mm² still drops about 3.7 % and
// 4 mm² about 2.3 %, so 4 mm² is chosen and the voltage drop governs.
WsResult sizeWire(const WsInput& in) {
  const double ca = wsInterp(ambientTable(in), in.ambientC);
  const double cg = groupingFactor(in.standard, in.system, in.grouped);
  const double d = ca * cg;
  std::vector<AmpRow> candidates = ampTable(in.standard, in.material, in.insulation, in.method);
  // Both searches take the first match, which is the smallest size only while the rows ascend by
  // area.
  std::ranges::stable_sort(candidates, {}, &AmpRow::areaMm2);
  const double tempC = in.insulation == "xlpe" ? 90 : 70;

  const auto dropPctOf = [&](double areaMm2) {
    return wsVdrop(in.material, in.system, in.ibA, in.lengthM, areaMm2, tempC, in.pf) /
           in.voltageV * 100;
  };
  const auto ampPick =
      std::ranges::find_if(candidates, [&](const AmpRow& row) { return row.it * d >= in.ibA; });
  // A NaN drop fails this comparison for each row, so an unknown material ends without a pick.
  const auto dropPick = std::ranges::find_if(
      candidates, [&](const AmpRow& row) { return dropPctOf(row.areaMm2) <= in.maxDropPct; });
  // Both iterators must be checked before they are dereferenced; ampacity comes first, so it is
  // named when both picks fail.
  if (ampPick == candidates.end()) return WsResult::error(kPickAmpacity);
  if (dropPick == candidates.end()) return WsResult::error(kPickVoltageDrop);

  // Equal areas count as governed by ampacity.
  const bool byAmpacity = ampPick->areaMm2 >= dropPick->areaMm2;
  const AmpRow& chosen = byAmpacity ? *ampPick : *dropPick;
  WsResult out;
  out.ca = ca;
  out.cg = cg;
  out.caCg = d;
  out.itReq = in.ibA / d;
  out.iz = chosen.it * d;
  out.dropV = wsVdrop(in.material, in.system, in.ibA, in.lengthM, chosen.areaMm2, tempC, in.pf);
  out.dropPct = out.dropV / in.voltageV * 100;
  out.condTempC = tempC;
  out.ampRow = *ampPick;
  out.dropRow = *dropPick;
  out.chosen = chosen;
  out.governs = std::string(byAmpacity ? kPickAmpacity : kPickVoltageDrop);
  return out;
}

}  // namespace korvane
