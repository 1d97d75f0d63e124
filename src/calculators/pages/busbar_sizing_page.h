// The busbar sizing page's evaluation: its inputs in, what the page shows out.
#pragma once

#include <optional>
#include <string>

#include "calculators/calc_page.h"
#include "calculators/pages/circuit_drawings.h"
#include "calculators/pages/circuit_page_states.h"

namespace korvane {

// The bar set drawn with the results.
struct BusbarDrawing {
  Bar bar;
  int count = 1;
  std::string material;  // "Cu" or "Al"
};

struct BusbarSizingView : CalcView {
  std::optional<BusbarDrawing> drawing;
};

// Field keys, also the inputs' object names.
inline constexpr char kBusbarCurrent[] = "current";
inline constexpr char kBusbarDensity[] = "current_density";
inline constexpr char kBusbarCount[] = "bars_in_parallel";
inline constexpr char kBusbarFrequency[] = "frequency";
inline constexpr char kBusbarMaterial[] = "material";
inline constexpr char kBusbarInstallation[] = "installation";

// "Cu" for the first material choice, "Al" for the second.
std::string busbarMaterialKey(const BusbarSizingState& state);

// The preset density of the state's material and installation as the density field writes it
// ("1.3", "2.0"); it replaces the typed density after each material or installation choice.
std::string busbarPresetText(const BusbarSizingState& state);

BusbarSizingView evaluateBusbarSizing(const BusbarSizingState& state);

}  // namespace korvane
