// The earthing conductor page: the adiabatic method's fault, time, material, insulation,
// location and phase size, or the table method's device rating and material, each method
// keeping its own inputs, above the conductor drawing and its figures.
#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "calculators/pages/earthing_conductor_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;
class FieldGrid;

class EarthingConductorScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit EarthingConductorScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }

 private:
  QWidget* buildIec();
  QWidget* buildNec();
  const CalcView& evaluate();
  // A code choice stored into `target`.
  void addCodeSelect(FieldGrid* grid, const char* key, const QString& label, std::string* target,
                     std::vector<std::pair<QString, QString>> options);

  CalcPageRunner* runner_;
  EarthingConductorState state_;
  EarthingConductorView view_;
};

}  // namespace korvane
