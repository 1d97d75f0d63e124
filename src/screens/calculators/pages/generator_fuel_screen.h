// The generator fuel page: fuel type and six fields over the tank drawing, the headline, eight
// tiles and the method.
#pragma once

#include "calculators/pages/generator_fuel_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

class GeneratorFuelScreen : public CalcScreen {
  Q_OBJECT

 public:
  static constexpr double kChoiceGap = 8;
  static constexpr double kVizMaxWidth = 300;

  explicit GeneratorFuelScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const GeneratorFuelView& view() const { return view_; }

 private:
  const GeneratorFuelView& evaluate();

  GeneratorFuelState state_;
  GeneratorFuelView view_;
  CalcPageRunner* runner_;
};

}  // namespace korvane
