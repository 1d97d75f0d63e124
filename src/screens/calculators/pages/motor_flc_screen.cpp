/*
 * Connects the motor inputs to the full-load current calculation and its rating plate. The two
 * toggles store their position in state_ and the four texts are read from the runner's fields, so
 * evaluate() has the full input set when it fills view_. The drawing callback then builds the
 * plate from that view. The constructor refreshes last, after the fields and bindings exist.
 */
#include "screens/calculators/pages/motor_flc_screen.h"

#include <QVBoxLayout>

#include "screens/calculators/drawings/motor_plate_viz.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"

namespace korvane {

MotorFlcScreen::MotorFlcScreen(const CalcMeta& meta, QWidget* parent) : CalcScreen(meta, parent) {
  setObjectName("motor_flc");
  runner_ = new CalcPageRunner([this]() -> const CalcView& { return evaluate(); });

  auto* bar = new ChoiceBar;
  // state_.phase holds the toggle's position and not the number of phases: 0 is 1-Phase and 1 is
  // 3-Phase.
  auto* phase = bar->add(new SegmentedToggle(
      {"1-Phase", "3-Phase"}, state_.phase,
      runner_->onChoice(std::function<void(int)>([this](int i) { state_.phase = i; }))));
  phase->setObjectName(kMotorPhase);
  runner_->bindToggle(kMotorPhase, phase);
  auto* unit = bar->add(new SegmentedToggle(
      {"kW", "HP"}, state_.powerUnit,
      runner_->onChoice(std::function<void(int)>([this](int i) { state_.powerUnit = i; }))));
  unit->setObjectName(kMotorUnit);
  runner_->bindToggle(kMotorUnit, unit);
  runner_->inputs()->addWidget(bar);
  runner_->inputs()->addWidget(pageGap(18));

  auto* grid = new FieldGrid(3);
  // The defaults in state_ are the starting texts of the four fields; the first refresh reads them
  // back through evaluate().
  grid->add(runner_->field(kMotorRatedPower, "Rated power (kW)",
                           QString::fromStdString(state_.ratedPower)));
  grid->add(runner_->field(kMotorVoltage, "Voltage (V)", QString::fromStdString(state_.voltage)));
  grid->add(runner_->field(kMotorEfficiency, "Efficiency η (0–1)",
                           QString::fromStdString(state_.efficiency)));
  grid->add(runner_->field(kMotorPowerFactor, "Power factor",
                           QString::fromStdString(state_.powerFactor)));
  runner_->inputs()->addWidget(grid);

  runner_->setTileColumns(4);
  // A view without a plate gives null, so no plate is drawn for it.
  runner_->setDrawing([this]() -> QWidget* {
    if (!view_.plate) return nullptr;
    const MotorPlate& p = *view_.plate;
    return new VizContainer(new MotorPlateViz(p.kw, p.hp, p.volts, p.flc, p.tableFlc, p.phases),
                            480);
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

// The fields are the source of the texts, so the copies in state_ are overwritten on each call.
// view_ is a member because the runner receives a reference to it.
const CalcView& MotorFlcScreen::evaluate() {
  state_.ratedPower = runner_->textUtf8(kMotorRatedPower);
  state_.voltage = runner_->textUtf8(kMotorVoltage);
  state_.efficiency = runner_->textUtf8(kMotorEfficiency);
  state_.powerFactor = runner_->textUtf8(kMotorPowerFactor);
  view_ = evaluateMotorFlc(state_);
  return view_;
}

}  // namespace korvane
