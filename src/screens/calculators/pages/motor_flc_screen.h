// The motor full-load current page: phase and unit toggles, the four motor figures, and the
// rating plate, tiles and method of the present inputs.
#pragma once

#include "calculators/pages/motor_flc_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

class MotorFlcScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit MotorFlcScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }

 private:
  const CalcView& evaluate();

  CalcPageRunner* runner_;
  MotorFlcState state_;
  MotorFlcView view_;
};

}  // namespace korvane
