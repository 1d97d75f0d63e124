// The wire size page: standard, system, conductor and insulation choices and the circuit's
// inputs over the recommended cable's cross-section, headline, four tiles and the method.
#pragma once

#include "calculators/pages/wire_size_page.h"
#include "screens/calculators/calc_registry.h"

namespace korvane {

class CalcPageRunner;

class WireSizeScreen : public CalcScreen {
  Q_OBJECT

 public:
  explicit WireSizeScreen(const CalcMeta& meta, QWidget* parent = nullptr);

  CalcPageRunner* runner() const { return runner_; }
  const WireSizeView& view() const { return view_; }
  const WireSizeState& state() const { return state_; }

 private:
  const WireSizeView& evaluate();
  void addChoices();
  void addFields();

  WireSizeState state_;
  WireSizeView view_;
  CalcPageRunner* runner_;
};

}  // namespace korvane
