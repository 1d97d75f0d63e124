// The short-circuit page: voltage level, fault type and basis over the source and cable fields,
// above the one-line diagram, the currents and the method.
#pragma once

#include "calculators/pages/short_circuit_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

class ShortCircuitScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit ShortCircuitScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const ShortCircuitView& view() const { return view_; }

 private:
  const CalcView& evaluate();

  CalcPageRunner* runner_;
  ShortCircuitState state_;
  ShortCircuitView view_;
};

}  // namespace korvane
