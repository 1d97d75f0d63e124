// The Ohm's law calculator: a DC section (any two of V, I, R, P) and an AC section (PF and any
// two of V, I, S) behind a toggle, each keeping its own texts, with the circuit drawing.
#pragma once

#include "calculators/pages/circuit_page_states.h"
#include "calculators/pages/ohms_law_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;
class CalcScaffold;
class LabeledField;
class SegmentedToggle;

class OhmsLawScreen : public CalcScreen {
  Q_OBJECT

 public:
  static constexpr double kToggleGap = 18;
  static constexpr double kHintGap = 16;  // below each section's hint
  static constexpr double kDrawingWidth = 440;

  explicit OhmsLawScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  CalcScaffold* scaffold() const { return scaffold_; }
  SegmentedToggle* toggle() const { return toggle_; }
  const OhmsLawState& state() const { return state_; }

 private:
  const CalcView& evaluate();

  OhmsLawState state_;
  OhmsLawView view_;
  CalcPageRunner* runner_;
  CalcScaffold* scaffold_;
  SegmentedToggle* toggle_;
};

}  // namespace korvane
