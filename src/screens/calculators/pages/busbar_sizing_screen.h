// The busbar sizing page: material and installation choices (each writes its preset density),
// current, density, bars in parallel and frequency, and the bar set with its figures.
#pragma once

#include "calculators/pages/busbar_sizing_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

class BusbarSizingScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit BusbarSizingScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }

 private:
  const CalcView& evaluate();
  // The preset density replaces whatever was typed.
  void setJ();

  CalcPageRunner* runner_;
  BusbarSizingState state_;
  BusbarSizingView view_;
};

}  // namespace korvane
