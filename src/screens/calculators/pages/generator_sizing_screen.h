// The generator sizing page: rating class, motor start method and two captioned field grids
// over the bar drawing, the headline, eight tiles and the method.
#pragma once

#include "calculators/pages/generator_sizing_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

class GeneratorSizingScreen : public CalcScreen {
  Q_OBJECT

 public:
  static constexpr double kSelectGap = 12;
  static constexpr double kSelectWidth = 320;
  static constexpr double kVizMaxWidth = 460;

  explicit GeneratorSizingScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const GeneratorSizingView& view() const { return view_; }

 private:
  const GeneratorSizingView& evaluate();

  GeneratorSizingState state_;
  GeneratorSizingView view_;
  CalcPageRunner* runner_;
};

}  // namespace korvane
