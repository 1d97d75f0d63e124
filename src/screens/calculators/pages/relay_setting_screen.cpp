/*
 * Wires the relay setting form to the runner: choices write into state_ when picked, the typed
 * texts are copied there by evaluate(), and the resulting view_ feeds the curve drawing. A new
 * standard affects more than its own choice, so the multiplier field and the list of curves are
 * brought back in line with state_. In the constructor the fields and bindings come first and
 * refresh() last.
 */
#include "screens/calculators/pages/relay_setting_screen.h"

#include <QVBoxLayout>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/relay_tcc_viz.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/widgets/bound_inputs.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

namespace {

constexpr double kFormGap = 8;
constexpr double kCurveWidth = 240;
constexpr double kSecondaryWidth = 72;
constexpr double kVizMaxWidth = 480;

// Ties a field id and caption to the state_ member that holds its text. The constructor builds the
// fields from this table and evaluate() reads them back through it, so a row added here takes part
// in both. The CT primary is not in it because that field also carries a select.
constexpr TextFieldRow<RelaySettingState> kFields[] = {
    {kRlPickup, "Pickup Iₛ (primary A)", &RelaySettingState::pickup},
    {kRlMultiplier, "TMS", &RelaySettingState::multiplier},
    {kRlFault, "Fault current (primary A)", &RelaySettingState::fault},
    {kRlHighset, "Highset / inst. (×Iₛ, 0=off)", &RelaySettingState::highset},
};

std::vector<LabeledSelect<QString>::Item> curveItems(int standard) {
  std::vector<LabeledSelect<QString>::Item> items;
  for (const auto& [key, name] : relayCurveOptions(standard)) {
    items.push_back({QString::fromStdString(key), calcText(name)});
  }
  return items;
}

}  // namespace

RelaySettingScreen::RelaySettingScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("relay_setting");
  runner_ = new CalcPageRunner([this]() -> const CalcView& { return evaluate(); });
  runner_->inputs()->addWidget(buildChoices());
  runner_->inputs()->addWidget(pageGap(kFormGap));

  auto* grid = new FieldGrid(3);
  // The primary is typed and the secondary is picked: choosing "/5" stores the plain "5" in
  // state_.ctSecondary, the slash being part of the label only.
  auto* ct = grid->add(new ComboField<QString>(
      "CT ratio (prim / sec)", QString::fromStdString(state_.ctPrimary), {},
      QString::fromStdString(state_.ctSecondary), {{"1", "/1"}, {"5", "/5"}},
      runner_->onChoice(std::function<void(const QString&)>(
          [this](const QString& s) { state_.ctSecondary = s.toStdString(); })),
      kSecondaryWidth));
  ct->setObjectName(kRlCtPrimary);
  runner_->bindText(kRlCtPrimary, ct->input(), [this, ct](const CalcInputState& s) {
    ct->setInvalid(s.invalid);
    ct->setUnit(QString::fromStdString(state_.ctSecondary));
  });
  addTextFields<RelaySettingState>(runner_, grid, state_, kFields);
  runner_->inputs()->addWidget(grid);

  runner_->setTileColumns(4);
  runner_->setDrawing([this]() -> QWidget* {
    if (!view_.drawing) return nullptr;
    return new VizContainer(new RelayTccViz(*view_.drawing), kVizMaxWidth, true);
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

QWidget* RelaySettingScreen::buildChoices() {
  auto* bar = new ChoiceBar;
  indexChoice(runner_, bar, kRlStandard, "Standard", {"IEC 60255", "IEEE C37.112"},
              &state_.standard, [this](int i) {
                pickRelayStandard(state_, i);
                // evaluate() copies the field text back into state_.multiplier, so the multiplier
                // chosen for the new standard must be written into the field here; otherwise the
                // old text would overwrite it.
                runner_->setText(kRlMultiplier, QString::fromStdString(state_.multiplier));
              });

  auto* curve = bar->add(new LabeledSelect<QString>(
      "Curve type", QString::fromStdString(state_.curve), curveItems(state_.standard),
      runner_->onChoice(std::function<void(const QString&)>(
          [this](const QString& key) { state_.curve = key.toStdString(); }))));
  curve->setObjectName(kRlCurve);
  UiScale::bind(curve, {.fixedWidth = kCurveWidth});
  // The options follow the standard in force; the stored key is always one of them.
  auto shownStandard = std::make_shared<int>(state_.standard);
  // The standard on show is held in a shared_ptr because the callback outlives this method and has
  // to remember it between calls. With 0 on show and 1 in state_, the first call swaps the items
  // and records 1; later calls skip that and only set the value.
  runner_->bindState(kRlCurve, [this, curve, shownStandard](const CalcInputState&) {
    if (*shownStandard != state_.standard) {
      *shownStandard = state_.standard;
      curve->setItems(curveItems(state_.standard));
    }
    // Comes after setItems() so that the key is looked for among the curves of the new standard.
    curve->setValue(QString::fromStdString(state_.curve));
  });
  return bar;
}

const CalcView& RelaySettingScreen::evaluate() {
  // Read by hand since kFields has no row for it; the secondary needs no reading, as its pick is
  // already in state_.
  state_.ctPrimary = runner_->textUtf8(kRlCtPrimary);
  readTextFields<RelaySettingState>(*runner_, state_, {kFields});
  view_ = evaluateRelaySetting(state_);
  return view_;
}

}  // namespace korvane
