// The breaker sizing page: standard, system and load type over the load, sizing-factor and
// coordination fields, above the trip-curve sketch, the recommended rating and the method.
#pragma once

#include "calculators/pages/breaker_sizing_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;
class FieldGrid;

class BreakerSizingScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit BreakerSizingScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const BreakerSizingView& view() const { return view_; }

 private:
  FieldGrid* section(const QString& caption);
  const CalcView& evaluate();

  CalcPageRunner* runner_;
  BreakerSizingState state_;
  BreakerSizingView view_;
};

}  // namespace korvane
