// Busbar sizing by current density: the standard flat bars, copper and aluminium constants, and
// the pick of the smallest bar that carries a current at a design density.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calculators/pages/circuit_drawings.h"

namespace korvane {

struct BusbarResult {
  double requiredArea;              // I / J, mm²
  double requiredAreaPerBar;        // I / J / n, mm²
  double resistancePerBar;          // Ω/m at 20 °C
  double currentPerBar;             // A
  double actualDensity;             // A/mm²
  double loss;                      // W/m of the whole set
  std::optional<double> skinDepth;  // mm; none for DC
  bool skinFlag;                    // thicker than twice the skin depth
  Bar bar;
};

double barArea(Bar bar);

// The first standard bar whose area reaches `area`; 200×10 when none does.
Bar pickBar(double area);

// Resistivity at 20 °C, Ω·mm²/m: copper for "Cu", aluminium otherwise.
double busbarResistivity(std::string_view material);

// The preset design density (A/mm²) of a material and an installation (0 enclosed,
// 1 ventilated, 2 open air).
double presetDensity(std::string_view material, int installation);

BusbarResult busbar(int bars, std::string_view material, int frequency, double current,
                    double density);

}  // namespace korvane
