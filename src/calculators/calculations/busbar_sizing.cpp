/*
 * Sizes a set of equal flat bars by current density. busbar divides the current by the density and
 * the bar count, lets pickBar choose a standard bar, then works out resistance, density and loss
 * from that bar's real area rather than the required one. It takes the density as an argument and
 * does not consult presetDensity.
 */
#include "calculators/calculations/busbar_sizing.h"

#include <array>

namespace korvane {

namespace {

// Ascending by area, from 24 to 2000 mm², not by width: 25×3 (75) precedes 20×5 (100). pickBar
// returns the first fit, so a new size must keep this order.
constexpr std::array<Bar, 16> kBars{{{12, 2},
                                     {15, 2},
                                     {20, 3},
                                     {25, 3},
                                     {20, 5},
                                     {25, 5},
                                     {30, 5},
                                     {40, 5},
                                     {50, 5},
                                     {50, 10},
                                     {60, 10},
                                     {80, 10},
                                     {100, 10},
                                     {120, 10},
                                     {160, 10},
                                     {200, 10}}};

constexpr double kDefaultSkinDepth = 9.3;

std::optional<double> skinDepth(std::string_view material, int frequency) {
  if (frequency < 1) return std::nullopt;
  if (material == "Cu" && frequency == 50) return 9.3;
  if (material == "Cu" && frequency == 60) return 8.5;
  if (material == "Al" && frequency == 50) return 11.9;
  if (material == "Al" && frequency == 60) return 10.9;
  return kDefaultSkinDepth;
}

}  // namespace

double barArea(Bar bar) { return bar.width * bar.thickness; }

Bar pickBar(double area) {
  for (const Bar& bar : kBars) {
    if (barArea(bar) >= area) return bar;
  }
  // This bar may be smaller than asked: 5000 A at 1.3 A/mm² in one bar needs 3846 mm², gets 2000
  // and shows an actual density of 2.5.
  return kBars.back();
}

double busbarResistivity(std::string_view material) { return material == "Cu" ? 0.0178 : 0.0282; }

double presetDensity(std::string_view material, int installation) {
  constexpr std::array<double, 3> kCopper{1.3, 1.6, 2.0};
  constexpr std::array<double, 3> kAluminium{0.9, 1.1, 1.3};
  const auto& row = material == "Cu" ? kCopper : kAluminium;
  // An index outside 0 to 2 reads as 0, the lowest density of the row, which keeps the access in
  // bounds.
  return row[installation < 0 || installation > 2 ? 0 : installation];
}

BusbarResult busbar(int bars, std::string_view material, int frequency, double current,
                    double density) {
  const double required = current / density;
  const double perBar = required / bars;
  const Bar bar = pickBar(perBar);
  const double area = barArea(bar);
  const double resistance = busbarResistivity(material) / area;
  const double currentPerBar = current / bars;
  const std::optional<double> delta = skinDepth(material, frequency);
  // For 1000 A in two copper bars at 1.6 A/mm², each needs 312.5 mm² and gets 50×10, so the loss
  // is 2 × 500² × 0.0000356 = 17.8 W/m.
  return {required,
          perBar,
          resistance,
          currentPerBar,
          currentPerBar / area,
          bars * currentPerBar * currentPerBar * resistance,
          delta,
          delta && bar.thickness > 2 * *delta,
          bar};
}

}  // namespace korvane
