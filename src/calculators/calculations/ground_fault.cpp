/*
 * Works out the fault current of an earth-fault loop in two independent ways that share no state.
 * loopIec corrects the conductor resistance for temperature, then compares the loop with its
 * limits. loopNec adds table resistances to the transformer and connection values. Missing or
 * unreadable data travels as NaN instead of an error.
 */
#include "calculators/calculations/ground_fault.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace korvane {

namespace {

constexpr double kAlphaCu = 0.00393;
constexpr double kAlphaAl = 0.00403;
constexpr double kCmin = 0.95;
constexpr double kMeasuredFactor = 0.8;

double parseNumber(std::string_view text) {
  // from_chars leaves the value untouched on failure, so unparsable text stays NaN and equals no
  // voltage.
  double value = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

double ohmsOrNaN(std::string_view material, std::string_view size) {
  return necOhmsPer1000Ft(material, size).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

std::optional<double> necOhmsPer1000Ft(std::string_view material, std::string_view size) {
  // Checked first because the column choice below reads copper for whatever isn't "Al".
  if (material != "Cu" && material != "Al") return std::nullopt;
  for (const NecConductorRow& row : necConductorOhms) {
    if (row.size == size) return material == "Al" ? row.al : row.cu;
  }
  return std::nullopt;
}

bool isLineToLineVoltage(double volts) {
  for (const NecVoltageOption& option : necSystemVoltages) {
    if (option.lineToLine && parseNumber(option.value) == volts) return true;
  }
  return false;
}

LoopIecResult loopIec(std::string_view material, double u0, double ze, double r1r2, double tempC,
                      double ia) {
  const double alpha = material == "Al" ? kAlphaAl : kAlphaCu;
  LoopIecResult r;
  // Copper at 70 °C gives 0.00393 × 50 + 1 = 1.1965; at 20 °C the factor is 1.
  r.r1r2Hot = r1r2 * (alpha * (tempC - 20) + 1);
  r.zs = ze + r.r1r2Hot;
  r.iFault = u0 / r.zs;
  r.zsMax = (kCmin * u0) / ia;
  r.zsMaxMeasured = (u0 * kMeasuredFactor) / ia;
  // Comparisons with NaN are false, so an undefined loop never passes.
  r.zsOk = r.zs <= r.zsMax;
  // Uses the full U0, without the 0.95 of zsMax: at 230 V and Ia 160 A, a 1.4 Ω loop gives 164 A
  // and is in time, yet exceeds zsMax of 1.366 Ω.
  r.inTime = r.iFault >= ia;
  return r;
}

LoopNecResult loopNec(std::string_view material, std::string_view lineSize,
                      std::string_view egcSize, double volts, double kva, double pctZ,
                      double lengthFt, double connMilliohm) {
  const double lineOhms = ohmsOrNaN(material, lineSize);
  const double egcOhms = ohmsOrNaN(material, egcSize);
  LoopNecResult r;
  // Percent impedance on the base V²/VA: 5 % at 480 V and 75 kVA is 0.05 × 230400 / 75000 = 0.1536
  // Ω.
  r.zTx = ((pctZ / 100) * volts * volts) / (kva * 1000);
  r.rLine = lineOhms * (lengthFt / 1000);
  r.rEgc = egcOhms * (lengthFt / 1000);
  r.rConn = connMilliohm / 1000;
  r.zs = r.zTx + r.rLine + r.rEgc + r.rConn;
  // A ground fault is driven by the line-to-ground voltage; on a three-phase line-to-line
  // choice that is V/√3. The transformer impedance stays referred to the chosen voltage.
  r.faultV = isLineToLineVoltage(volts) ? volts / std::sqrt(3.0) : volts;
  r.iFault = r.faultV / r.zs;
  return r;
}

}  // namespace korvane
