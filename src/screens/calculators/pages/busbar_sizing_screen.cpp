/*
 * Lays out the busbar page and keeps its current density in step with the material and
 * installation choices. Either choice stores its index and then calls setJ(), which writes the
 * preset into the density field. evaluate() reads that field back through the runner, so a preset
 * and a typed density take the same path into the calculation. The result is kept in view_, from
 * which the drawing is built.
 */
#include "screens/calculators/pages/busbar_sizing_screen.h"

#include <QVBoxLayout>

#include "screens/calculators/drawings/busbar_viz.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"

namespace korvane {

BusbarSizingScreen::BusbarSizingScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("busbar_sizing");
  runner_ = new CalcPageRunner([this]() -> const CalcView& { return evaluate(); });

  auto* bar = new ChoiceBar;
  auto* material =
      bar->add(new ChoiceGroup("Material", {"Copper", "Aluminium"}, state_.material,
                               runner_->onChoice(std::function<void(int)>([this](int i) {
                                 // The index has to be stored before setJ(), because the preset is
                                 // looked up from state_; the other way round, the field would get
                                 // the density of the previous material. Picking "Aluminium"
                                 // stores 1, its position in the list.
                                 state_.material = i;
                                 setJ();
                               }))));
  material->toggle()->setObjectName(kBusbarMaterial);
  runner_->bindToggle(kBusbarMaterial, material->toggle());
  auto* installation = bar->add(
      new ChoiceGroup("Installation", {"Enclosed", "Ventilated", "Open air"}, state_.installation,
                      runner_->onChoice(std::function<void(int)>([this](int i) {
                        // As with the material, the store comes first: "Open air" sets 2, and
                        // setJ() then finds the preset for that installation and the material
                        // already chosen.
                        state_.installation = i;
                        setJ();
                      }))));
  installation->toggle()->setObjectName(kBusbarInstallation);
  runner_->bindToggle(kBusbarInstallation, installation->toggle());
  runner_->inputs()->addWidget(bar);
  runner_->inputs()->addWidget(pageGap(8));

  auto* grid = new FieldGrid(4);
  grid->add(runner_->field(kBusbarCurrent, "Continuous current (A)",
                           QString::fromStdString(state_.current)));
  grid->add(runner_->field(kBusbarDensity, "Current density J (A/mm²)",
                           QString::fromStdString(state_.currentDensity)));
  // The select stores the number of bars itself and not a list position, so picking "3" stores 3.
  auto* count = grid->add(new LabeledSelect<int>(
      "Bars in parallel / phase", state_.barsInParallel, {{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}},
      runner_->onChoice(
          std::function<void(const int&)>([this](const int& n) { state_.barsInParallel = n; }))));
  count->setObjectName(kBusbarCount);
  // DC is stored as frequency 0, so code that reads state_.frequency has to expect zero as a valid
  // choice.
  auto* frequency = grid->add(new LabeledSelect<int>(
      "Frequency", state_.frequency, {{0, "DC"}, {50, "50 Hz"}, {60, "60 Hz"}},
      runner_->onChoice(
          std::function<void(const int&)>([this](const int& f) { state_.frequency = f; }))));
  frequency->setObjectName(kBusbarFrequency);
  // These two callbacks ignore the input state they are given and only show the stored value
  // again, so neither select is ever hidden or marked here.
  runner_->bindState(kBusbarCount, [this, count](const CalcInputState&) {
    count->setValue(state_.barsInParallel);
  });
  runner_->bindState(kBusbarFrequency, [this, frequency](const CalcInputState&) {
    frequency->setValue(state_.frequency);
  });
  runner_->inputs()->addWidget(grid);

  runner_->setTileColumns(4);
  runner_->setDrawing([this]() -> QWidget* {
    if (!view_.drawing) return nullptr;
    const BusbarDrawing& d = *view_.drawing;
    return new VizContainer(new BusbarViz(d.bar, d.count, QString::fromStdString(d.material)), 440);
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

// Only the field's text changes here. state_.currentDensity keeps its old value until evaluate()
// reads the field.
void BusbarSizingScreen::setJ() {
  runner_->setText(kBusbarDensity, QString::fromStdString(busbarPresetText(state_)));
}

// Only the two typed values need fetching; the toggles and selects have already written theirs
// into state_. The returned reference points to view_, which the next call overwrites.
const CalcView& BusbarSizingScreen::evaluate() {
  state_.current = runner_->textUtf8(kBusbarCurrent);
  state_.currentDensity = runner_->textUtf8(kBusbarDensity);
  view_ = evaluateBusbarSizing(state_);
  return view_;
}

}  // namespace korvane
