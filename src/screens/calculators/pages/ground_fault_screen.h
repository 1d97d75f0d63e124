// The ground-fault loop page: the IEC check of a known loop or the NEC loop built from its
// parts, each side keeping its own choices and texts, above the loop drawing and its figures.
#pragma once

#include "calculators/pages/ground_fault_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

class GroundFaultScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit GroundFaultScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const GroundFaultView& view() const { return view_; }

 private:
  QWidget* buildChoices();
  QWidget* buildIec();
  QWidget* buildNec();
  const CalcView& evaluate();

  CalcPageRunner* runner_;
  GroundFaultState state_;
  GroundFaultView view_;
};

}  // namespace korvane
