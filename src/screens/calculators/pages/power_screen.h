// The power calculator: S, P, Q and φ of a single-phase or balanced three-phase load from its
// voltage, current and power factor, with the power triangle.
#pragma once

#include "calculators/pages/circuit_page_states.h"
#include "calculators/pages/power_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;
class CalcScaffold;
class SegmentedToggle;

class PowerScreen : public CalcScreen {
  Q_OBJECT

 public:
  static constexpr double kToggleGap = 18;
  static constexpr double kDrawingWidth = 420;

  explicit PowerScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  CalcScaffold* scaffold() const { return scaffold_; }
  SegmentedToggle* toggle() const { return toggle_; }
  const PowerState& state() const { return state_; }

 private:
  const CalcView& evaluate();

  PowerState state_;
  PowerView view_;
  CalcPageRunner* runner_;
  CalcScaffold* scaffold_;
  SegmentedToggle* toggle_;
};

}  // namespace korvane
