// The earthing conductor page: the adiabatic method's fault, time, material, insulation,
// location and phase size, or the table method's device rating and material, each method
// keeping its own inputs, above the conductor drawing and its figures.
#pragma once

#include "calculators/pages/earthing_conductor_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

class EarthingConductorScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit EarthingConductorScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }

 private:
  QWidget* buildIec();
  QWidget* buildNec();
  const CalcView& evaluate();

  CalcPageRunner* runner_;
  EarthingConductorState state_;
  EarthingConductorView view_;
};

}  // namespace korvane
