/*
 * Sets up the generator fuel page, where the fuel type also fills in the consumption and price
 * fields. A fuel pick stores its index and writes two preset texts into the runner's fields.
 * evaluate() collects all six texts and passes them with state_ to generatorFuelView(), keeping
 * the result in view_ for the tank drawing.
 */
#include "screens/calculators/pages/generator_fuel_screen.h"

#include <QVBoxLayout>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/fuel_tank_viz.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/pages/unit_field.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"

namespace korvane {

GeneratorFuelScreen::GeneratorFuelScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("generator_fuel");
  runner_ = new CalcPageRunner([this]() -> const GeneratorFuelView& { return evaluate(); });
  QVBoxLayout* inputs = runner_->inputs();

  QStringList fuelLabels;
  // The position of a label is the fuel index that is stored and given to fuelPresetTexts(), so
  // the label order has to agree with the presets.
  for (const char* f : GeneratorFuelState::kFuelLabels) fuelLabels << calcText(f);
  auto* bar = new ChoiceBar;
  auto* fuel = bar->add(
      new ChoiceGroup("Fuel type", fuelLabels, state_.fuel,
                      runner_->onChoice(std::function<void(int)>([this](int i) {
                        state_.fuel = i;
                        // A pick replaces whatever was typed in these two fields. The presets are
                        // written only on a pick; at the start the fields show their own initial
                        // texts.
                        const FuelPresetTexts preset = fuelPresetTexts(i);
                        runner_->setText(kFuelSfc.key, QString::fromStdString(preset.sfc));
                        runner_->setText(kFuelPrice.key, QString::fromStdString(preset.price));
                      }))));
  fuel->toggle()->setObjectName(kFuelChoice);
  runner_->bindToggle(kFuelChoice, fuel->toggle());
  inputs->addWidget(bar);
  inputs->addWidget(pageGap(kChoiceGap));

  // The fuel-dependent labels come with the first view.
  auto* grid = new FieldGrid(3);
  // The unit is kept in state_, while the rating's number stays in the runner as text.
  grid->add(unitField(runner_, kFuelRating.key, "Generator rating", kFuelRating.initial,
                      &state_.unit, {"kW", "kVA"}));
  grid->add(runner_->field(kFuelPf.key, "Power factor (if kVA)", kFuelPf.initial));
  grid->add(runner_->field(kFuelLoad.key, "Load level (%)", kFuelLoad.initial));
  grid->add(runner_->field(kFuelSfc.key, {}, kFuelSfc.initial));
  grid->add(runner_->field(kFuelTank.key, {}, kFuelTank.initial));
  grid->add(runner_->field(kFuelPrice.key, {}, kFuelPrice.initial));
  inputs->addWidget(grid);

  runner_->setDrawing([this]() -> QWidget* {
    // With no tank in the view there is nothing to draw, and null is returned.
    if (!view_.tank) return nullptr;
    return new VizContainer(new FuelTankViz(view_.tank->level, calcText(view_.tank->text)),
                            kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  // By now all six keys read by evaluate() have their fields, which the first evaluation depends
  // on.
  runner_->refresh();
}

const GeneratorFuelView& GeneratorFuelScreen::evaluate() {
  const auto t = [this](const FuelField& f) { return runner_->textUtf8(f.key); };
  // The texts are matched to the members of FuelTexts by position alone. They all have the same
  // type, so two swapped entries would still compile and feed, say, the price in as the tank size.
  const FuelTexts texts{t(kFuelRating), t(kFuelPf),   t(kFuelLoad),
                        t(kFuelSfc),    t(kFuelTank), t(kFuelPrice)};
  view_ = generatorFuelView(state_, texts);
  return view_;
}

}  // namespace korvane
