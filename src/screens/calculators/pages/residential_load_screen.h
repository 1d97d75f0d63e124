// The residential load page: method and service-voltage choices with twelve fields in three
// captioned grids over the service current, four tiles, the demand breakdown and the method.
#pragma once

#include "calculators/pages/residential_load_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

// The demand rows with their VA, a rule and the bold total, in a faint blue panel.
class BreakdownTable : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRadius = 16;
  static constexpr QMarginsF kPadding{18, 14, 18, 14};
  static constexpr double kLineGap = 6;

  explicit BreakdownTable(const ResidentialBreakdown& breakdown, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class ResidentialLoadScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit ResidentialLoadScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const ResidentialView& view() const { return view_; }

 private:
  const ResidentialView& evaluate();

  ResidentialLoadState state_;
  ResidentialView view_;
  CalcPageRunner* runner_;
};

}  // namespace korvane
