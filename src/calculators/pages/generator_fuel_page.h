// The generator fuel page without its widgets: the state with its initial choices and texts,
// the fuel preset, the evaluation of one edit into every text the page shows, and the tank
// drawing's level and text.
#pragma once

#include <optional>
#include <string>

#include "calculators/calc_page.h"

namespace korvane {

struct GeneratorFuelState {
  static constexpr const char* kFuelLabels[] = {"Diesel", "Natural gas", "Propane"};

  int fuel = 0;  // a row of `fuels`
  std::string unit = "kW";
};

// The fuel type toggle's id.
inline constexpr const char* kFuelChoice = "fuel";

struct FuelField {
  const char* key;
  const char* initial;
};
inline constexpr FuelField kFuelRating{"rate", "100"};
inline constexpr FuelField kFuelPf{"pf", "0.8"};
inline constexpr FuelField kFuelLoad{"load", "75"};
inline constexpr FuelField kFuelSfc{"sfc", "0.27"};
inline constexpr FuelField kFuelTank{"tank", "500"};
inline constexpr FuelField kFuelPrice{"price", "1.30"};

struct FuelTexts {
  std::string rating = kFuelRating.initial;
  std::string pf = kFuelPf.initial;
  std::string load = kFuelLoad.initial;
  std::string sfc = kFuelSfc.initial;
  std::string tank = kFuelTank.initial;
  std::string price = kFuelPrice.initial;
};

// What a fuel choice writes: its consumption and price in their shortest texts.
struct FuelPresetTexts {
  std::string sfc, price;
};
FuelPresetTexts fuelPresetTexts(int fuel);

// The tank drawing: its fill (0..1) and the text under it.
struct FuelTankDrawing {
  double level = 0;
  std::string text;
};

struct GeneratorFuelView : CalcView {
  std::optional<FuelTankDrawing> tank;
};

GeneratorFuelView generatorFuelView(const GeneratorFuelState& state, const FuelTexts& texts);

// "45 min", "1h 0m"; "∞" for an infinite or NaN runtime.
std::string fuelHm(double hours);

}  // namespace korvane
