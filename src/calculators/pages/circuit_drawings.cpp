/*
 * Turns calculator values into the label texts, coordinates, sizes and colours that the circuit
 * drawings are painted from. The functions work from their arguments alone and share no changing
 * state, so they can be called in any order. The colour pairs at the top serve both the conductor
 * core and the bar set, so an edit there affects both drawings.
 */
#include "calculators/pages/circuit_drawings.h"

#include <algorithm>
#include <cmath>

#include "calculators/calc_format.h"

namespace korvane {

namespace {

constexpr MaterialColors kCopper{0xFFC77B30, 0xFF9C5C1E};
constexpr MaterialColors kAluminium{0xFFAEB4BA, 0xFF878D94};

}  // namespace

double ohmGlow(double power) {
  const double p = std::isfinite(power) ? power : 0.0;
  const double glow = std::log10(p + 1) / 2.2;
  // A power below -1 gives NaN here, which std::clamp would pass through.
  return std::isnan(glow) ? 0.12 : std::clamp(glow, 0.12, 1.0);
}

OhmLabelTexts ohmLabelTexts(double volts, double amps, double ohms, double watts) {
  return {"R = " + fmt(ohms) + " Ω", fmt(amps) + " A", fmt(volts) + " V", fmt(watts) + " W"};
}

PowerTriangle powerTriangle(double cosPhi, double sinPhi) {
  PowerTriangle t;
  // With cosPhi 0.8 and sinPhi 0.6, xP is 70 + 208 = 278 and yQ is 235 - 156 = 79. The sine is
  // subtracted because y grows downwards.
  t.xP = PowerTriangle::kOrigin.x + PowerTriangle::kSide * cosPhi;
  t.yQ = PowerTriangle::kOrigin.y - PowerTriangle::kSide * sinPhi;
  t.m = (PowerTriangle::kOrigin.x + t.xP) / 2;
  t.h = (t.yQ + PowerTriangle::kOrigin.y) / 2;
  t.p = {t.m - 8, 257};
  t.real = {t.m - 22, 271};
  t.q = {t.xP + 10, t.h};
  t.reactive = {t.xP + 10, t.h + 15};
  t.s = {t.m - 30, t.h - 6};
  t.apparent = {t.m - 40, t.h + 9};
  return t;
}

PlateTexts plateTexts(double kw, double hp, double volts, int phases, double flc, double tableFlc) {
  return {fmtFlc(kw, 2) + " kW", fmtFlc(hp, 1) + " HP",
          std::to_string(phases) + "-phase · " + numText(volts) + " V", fmtFlc(flc) + " A",
          "NEC table " + numText(tableFlc) + " A"};
}

std::string conductorMaterialName(std::string_view code) {
  if (code == "Cu") return "Copper";
  if (code == "Al") return "Aluminium";
  return "Steel";
}

ConductorTexts conductorTexts(double mm2, std::string_view code) {
  return {"PE CONDUCTOR", fmtN(mm2, 1) + " mm²", conductorMaterialName(code) + " (green/yellow)"};
}

ConductorCore conductorCore(double mm2, std::string_view code) {
  // 16 mm² gives 4 × 5.4 + 14 = 35.6. The cap takes over from 100 mm², so the radius stops at 68
  // and, with the 8-unit sheath, stays inside the 160-high box.
  const double radius = std::min(std::sqrt(mm2) * 5.4, 54.0) + 14;
  if (code == "Cu") return {radius, kCopper};
  if (code == "Al") return {radius, {kAluminium.fill, 0xFF777777}};
  return {radius, {0xFF8A8F98, 0xFF777777}};
}

BarLayout barLayout(Bar bar, int count, std::string_view material) {
  BarLayout l;
  l.scale = std::min(160 / bar.width, 2.0);
  l.drawnWidth = bar.width * l.scale;
  l.drawnThickness = std::max(bar.thickness * l.scale, BarLayout::kMinThickness);
  l.textX = BarLayout::kLeft + l.drawnWidth + 14;
  // Uses the same step per bar as barTop, so the two must change together. Two 60×10 bars draw at
  // scale 2, 20 thick, which puts the caption at 50 + 2 × 26 + 4 = 106.
  l.captionY = BarLayout::kTop + count * (l.drawnThickness + BarLayout::kGap) + 4;
  l.sizeText = numText(bar.width) + "×" + numText(bar.thickness);
  const bool copper = material == "Cu";
  l.materialText = copper ? "Copper" : "Aluminium";
  if (count >= 2) l.materialText += " ×" + std::to_string(count);
  l.colors = copper ? kCopper : kAluminium;
  return l;
}

}  // namespace korvane
