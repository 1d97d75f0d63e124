/*
 * Builds a calculator page that turns circuit choices and typed values into a voltage drop result
 * with a drawing of the run. addChoices() and addFields() append controls to the runner's input
 * column and connect them to state_. evaluate() combines state_ with the field texts held by the
 * runner and stores the outcome in view_, which the drawing callback reads. Controls are bound
 * back to the stored state, so what they show follows the page and not the tap itself.
 */
#include "screens/calculators/pages/voltage_drop_screen.h"

#include <QVBoxLayout>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/voltage_run_viz.h"
#include "screens/calculators/pages/csa_field.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/chip_row.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"

namespace korvane {

namespace {

constexpr double kBlockGap = 18;
constexpr double kChipGap = 16;
constexpr double kVizMaxWidth = 540;

}  // namespace

VoltageDropScreen::VoltageDropScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("voltage_drop");
  // Created first because both functions below add to its input column and register their controls
  // with it. Their call order is also the order on the page, with the choices above the fields.
  runner_ = new CalcPageRunner([this]() -> const VoltageDropView& { return evaluate(); });
  addChoices();
  addFields();
  runner_->setDrawing([this]() -> QWidget* {
    // A view without a drawing gives no widget, so the optional must be checked before it is
    // dereferenced.
    if (!view_.drawing) return nullptr;
    const VdDrawing& d = *view_.drawing;
    return new VizContainer(new VoltageRunViz(d.sourceV, d.loadV, d.dropPct, d.limitPct, d.pass),
                            kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  // Runs once all fields are registered, since evaluate() looks up their texts by key.
  runner_->refresh();
}

void VoltageDropScreen::addChoices() {
  QVBoxLayout* inputs = runner_->inputs();
  // Every toggle shows the page's pick: a tap only reports it.
  auto* limits = new ChoiceBar;
  limits->add(runner_->indexChoice("Limit standard", "standard",
                                   calcTexts(VoltageDropState::kStandardLabels), state_.standard));
  // The two circuit names depend on the limit standard, so they are asked for with the starting
  // choice and not taken from a fixed list.
  const auto tiers = vdTierLabels(state_.standard);
  // The toggle works with an index but the state holds a flag: index 0 is the lower tier. Picking
  // the second option passes i = 1 and stores lowerTier = false, and the starting index uses the
  // same mapping in reverse.
  auto* tier = limits->add(new ChoiceGroup(
      "Circuit type", {calcText(tiers[0]), calcText(tiers[1])}, state_.lowerTier ? 0 : 1,
      runner_->onChoice(std::function<void(int)>([this](int i) { state_.lowerTier = i == 0; }))));
  tier->toggle()->setObjectName(kVdTier);
  runner_->bindToggle(kVdTier, tier->toggle());
  inputs->addWidget(limits);
  inputs->addWidget(pageGap(kBlockGap));

  auto* run = new ChoiceBar;
  run->add(runner_->indexChoice("System", "system", calcTexts(VoltageDropState::kSystemLabels),
                                state_.system));
  run->add(runner_->indexChoice("Conductor", "material",
                                calcTexts(VoltageDropState::kMaterialLabels), state_.material));
  run->add(runner_->indexChoice("Cable type", "cable", calcTexts(VoltageDropState::kCableLabels),
                                state_.cable));
  inputs->addWidget(run);
  inputs->addWidget(pageGap(kBlockGap));
}

void VoltageDropScreen::addFields() {
  auto* grid = new FieldGrid(3);

  auto* load = new ComboField<QString>(
      calcText("Load — current (A)"), kVdLoad.initial, {}, QString::fromStdString(state_.loadUnit),
      {{"A", "A"}, {"kW", "kW"}},
      runner_->onChoice(std::function<void(const QString&)>(
          [this](const QString& unit) { state_.loadUnit = unit.toStdString(); })));
  load->setObjectName(kVdLoad.key);
  // Restores the unit from the state and marks the input if it is invalid. The label is replaced
  // only when the state carries one; otherwise the text already shown stays.
  runner_->bindText(kVdLoad.key, load->input(), [this, load](const CalcInputState& s) {
    load->setUnit(QString::fromStdString(state_.loadUnit));
    load->setInvalid(s.invalid);
    if (s.label) load->setLabel(calcText(*s.label));
  });
  grid->add(load);

  // The value behind each unit is its length factor, so a pick stores the multiplier directly: 1.0
  // for metres or kFeet for feet. setUnit() later receives that same number, so the option values
  // and the stored factor must stay identical.
  auto* length =
      new ComboField<double>("Cable length", kVdLength.initial, {}, state_.lengthFactor,
                             {{1.0, "m"}, {VoltageDropState::kFeet, "ft"}},
                             runner_->onChoice(std::function<void(const double&)>(
                                 [this](const double& factor) { state_.lengthFactor = factor; })));
  length->setObjectName(kVdLength.key);
  runner_->bindText(kVdLength.key, length->input(), [this, length](const CalcInputState& s) {
    length->setUnit(state_.lengthFactor);
    length->setInvalid(s.invalid);
  });
  grid->add(length);

  // Size in mm², AWG size and unit have separate callbacks. Switching the unit here changes
  // csaUnit alone and leaves both stored sizes as they were.
  grid->add(new CsaField(
      QString::fromStdString(state_.csaUnit), state_.csaMm2, QString::fromStdString(state_.awg),
      {runner_->onChoice(std::function<void(double)>([this](double mm2) { state_.csaMm2 = mm2; })),
       runner_->onChoice(std::function<void(const QString&)>(
           [this](const QString& awg) { state_.awg = awg.toStdString(); })),
       runner_->onChoice(std::function<void(const QString&)>(
           [this](const QString& unit) { state_.csaUnit = unit.toStdString(); }))}));

  grid->add(runner_->field(kVdTemp.key, calcText("Operating temp (°C)"), kVdTemp.initial));

  std::vector<LabeledSelect<int>::Item> parallels;
  // Counts from 1 so that zero conductors cannot be picked, and includes kMaxParallel itself.
  for (int n = 1; n <= VoltageDropState::kMaxParallel; ++n) {
    parallels.push_back({n, QString::number(n)});
  }
  auto* parallel = new LabeledSelect<int>("Parallel / phase", state_.parallel, parallels,
                                          runner_->onChoice(std::function<void(const int&)>(
                                              [this](const int& n) { state_.parallel = n; })));
  parallel->setObjectName("parallel");
  // A select shows a pick once the page has stored it.
  runner_->bindState(
      "parallel", [this, parallel](const CalcInputState&) { parallel->setValue(state_.parallel); });
  grid->add(parallel);

  grid->add(runner_->field(kVdSource.key, "Source voltage (V)", kVdSource.initial));
  grid->add(runner_->field(kVdPf.key, calcText("Power factor (cosφ)"), kVdPf.initial));

  std::vector<LabeledSelect<int>::Item> freqs;
  for (int f : VoltageDropState::kFrequencies) freqs.push_back({f, QString::number(f)});
  auto* freq = new LabeledSelect<int>("Frequency (Hz)", state_.freqHz, freqs,
                                      runner_->onChoice(std::function<void(const int&)>(
                                          [this](const int& f) { state_.freqHz = f; })));
  freq->setObjectName(kVdFreq);
  // The select can be hidden by the page's state. Hiding it does not touch freqHz, so the earlier
  // pick is still there when it is shown again.
  runner_->bindState(kVdFreq, [this, freq](const CalcInputState& s) {
    freq->setValue(state_.freqHz);
    freq->setVisible(s.shown);
  });
  grid->add(freq);

  runner_->inputs()->addWidget(grid);

  auto* chips = new ChipRow;
  chips->setObjectName("chips");
  runner_->bindChips(chips);
  runner_->inputs()->addWidget(pageGap(kChipGap));
  runner_->inputs()->addWidget(chips);
}

// The five texts are passed by position: load, length, temperature, source voltage, power factor.
// This is not tied to the grid, so moving a field on the page needs no change here, but the order
// must match what voltageDropView() takes. The remaining inputs travel in state_.
const VoltageDropView& VoltageDropScreen::evaluate() {
  const auto t = [this](const FieldText& f) { return runner_->textUtf8(f.key); };
  view_ = voltageDropView(state_, {t(kVdLoad), t(kVdLength), t(kVdTemp), t(kVdSource), t(kVdPf)});
  return view_;
}

}  // namespace korvane
