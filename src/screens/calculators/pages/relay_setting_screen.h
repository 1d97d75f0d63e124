// The relay setting page: standard and curve over the CT, pickup, multiplier, fault and highset
// fields, above the time-current characteristic, the operating time and the method.
#pragma once

#include "calculators/pages/relay_setting_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

class RelaySettingScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit RelaySettingScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const RelaySettingView& view() const { return view_; }

 private:
  QWidget* buildChoices();
  const CalcView& evaluate();

  CalcPageRunner* runner_;
  RelaySettingState state_;
  RelaySettingView view_;
};

}  // namespace korvane
