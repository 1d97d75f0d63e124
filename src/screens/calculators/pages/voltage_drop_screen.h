// The voltage drop page: limit and circuit choices, the cable run's eight inputs and chips over
// the voltage profile, four tiles and the method.
#pragma once

#include "calculators/pages/voltage_drop_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

class VoltageDropScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit VoltageDropScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const VoltageDropView& view() const { return view_; }
  const VoltageDropState& state() const { return state_; }

 private:
  const VoltageDropView& evaluate();
  void addChoices();
  void addFields();

  VoltageDropState state_;
  VoltageDropView view_;
  CalcPageRunner* runner_;
};

}  // namespace korvane
