/*
 * Builds the breaker sizing page and connects its inputs to the calculation through a
 * CalcPageRunner. The constructor adds the choice bar and three captioned grids, registering each
 * input with the runner under a key. Choices write into state_ as they are made, while typed text
 * stays with the runner until evaluate() copies it into state_. evaluate() then stores the result
 * in view_, and the drawing callback reads that same view_. The first refresh therefore has to
 * come after all inputs are registered.
 */
#include "screens/calculators/pages/breaker_sizing_screen.h"

#include <QVBoxLayout>
#include <span>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/breaker_curve_viz.h"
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

namespace korvane {

namespace {

constexpr double kChoiceGap = 8;
constexpr double kVizMaxWidth = 460;
constexpr double kUnitWidth = 84;

using TextField = TextFieldRow<BreakerSizingState>;
// These tables are used twice: the constructor builds the fields from them, and evaluate() reads
// the texts back through the same rows. A row added to an existing table is thus both shown and
// read, and its member pointer decides where the text lands in state_.
constexpr TextField kLoadFields[] = {
    {kBkVoltage, "Voltage (V, L-L)", &BreakerSizingState::voltage},
    {kBkPf, "Power factor", &BreakerSizingState::pf},
    {kBkEff, "Efficiency η", &BreakerSizingState::eff},
};
constexpr TextField kFactorFields[] = {
    {kBkDemand, "Demand factor", &BreakerSizingState::demand},
    {kBkMargin, "Future margin (%)", &BreakerSizingState::margin},
    {kBkAmbient, "Ambient (°C)", &BreakerSizingState::ambient},
};
constexpr TextField kCoordinationFields[] = {
    {kBkIz, "Cable ampacity Iz (A)", &BreakerSizingState::iz},
    {kBkIk, "Prospective fault (kA)", &BreakerSizingState::ik},
};

}  // namespace

BreakerSizingScreen::BreakerSizingScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("breaker_sizing");
  // The written return type matters: a deduced one would be a value, so the runner would get a
  // copy instead of a reference to the view_ member.
  runner_ = new CalcPageRunner([this]() -> const CalcView& { return evaluate(); });

  auto* bar = new ChoiceBar;
  indexChoice(runner_, bar, kBkStandard, "Standard", {"IEC", "BS 7671", "NEC"}, &state_.standard);
  indexChoice(runner_, bar, kBkSystem, "System", {"DC", "1Φ", "2Φ", "3Φ"}, &state_.system);
  indexChoice(runner_, bar, kBkLoadType, "Load type", {"General", "Motor"}, &state_.loadType);
  runner_->inputs()->addWidget(bar);
  runner_->inputs()->addWidget(pageGap(kChoiceGap));

  // A span lets one helper take tables of different lengths, here three rows for load and factors
  // and two for coordination.
  const auto fields = [this](FieldGrid* grid, std::span<const TextField> rows) {
    addTextFields(runner_, grid, state_, rows);
  };
  FieldGrid* load = section("Load");
  std::vector<ComboField<QString>::Item> units;
  // The unit's text serves as both value and label, so state_.unit holds exactly what the list
  // shows.
  for (const char* u : kBreakerUnits) units.push_back({u, u});
  auto* loadField = load->add(new ComboField<QString>(
      "Load", QString::fromStdString(state_.load), {}, QString::fromStdString(state_.unit), units,
      runner_->onChoice(std::function<void(const QString&)>(
          [this](const QString& unit) { state_.unit = unit.toStdString(); })),
      kUnitWidth));
  loadField->setObjectName(kBkLoad);
  // The unit shown is taken from state_ rather than from the pick, so the field follows what the
  // page has stored. The caption changes only when the input state carries a label; otherwise the
  // current one stays.
  runner_->bindText(kBkLoad, loadField->input(), [this, loadField](const CalcInputState& s) {
    loadField->setInvalid(s.invalid);
    loadField->setUnit(QString::fromStdString(state_.unit));
    if (s.label) loadField->setLabel(calcText(*s.label));
  });
  fields(load, kLoadFields);

  FieldGrid* factors = section("Sizing factors");
  // The callbacks made here outlive this lambda, so they copy the target pointer instead of
  // referring to its locals. The target is a member of state_, which lives as long as the screen.
  const auto choice = [this, factors](const char* key, const QString& label, double* target,
                                      std::span<const BreakerChoice> options) {
    std::vector<LabeledSelect<double>::Item> items;
    for (const BreakerChoice& o : options) items.push_back({o.value, calcText(o.label)});
    auto* select =
        factors->add(new LabeledSelect<double>(label, *target, std::move(items),
                                               runner_->onChoice(std::function<void(const double&)>(
                                                   [target](const double& v) { *target = v; }))));
    select->setObjectName(key);
    // A select shows a pick once the page has stored it.
    runner_->bindState(key, [select, target](const CalcInputState& s) {
      select->setValue(*target);
      // Hiding a select leaves its target untouched here, so the earlier pick is still stored when
      // it is shown again.
      select->setVisible(s.shown);
    });
  };
  choice(kBkDuty, "Duty", &state_.duty, kBreakerDuties);
  choice(kBkDevice, "Branch device (430.52)", &state_.device, kBreakerDevices);
  choice(kBkOverload, "Overload basis", &state_.overload, kBreakerOverloads);
  fields(factors, kFactorFields);
  fields(section("Coordination"), kCoordinationFields);

  runner_->setTileColumns(4);
  runner_->setDrawing([this]() -> QWidget* {
    // Without drawing data there is no widget to make, so null is returned. The reference d is
    // used only during this call, and the curve name is converted to a new QString.
    if (!view_.drawing) return nullptr;
    const BreakerDrawing& d = *view_.drawing;
    return new VizContainer(
        new BreakerCurveViz(QString::fromStdString(d.curve), d.startMultiple, d.ratingA),
        kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

// Appends a caption and an empty grid to the end of the inputs, so the order of the calls is the
// order on screen. The caller fills the returned grid.
FieldGrid* BreakerSizingScreen::section(const QString& caption) {
  runner_->inputs()->addWidget(new SectionLabel(caption));
  auto* grid = new FieldGrid(4);
  runner_->inputs()->addWidget(grid);
  return grid;
}

const CalcView& BreakerSizingScreen::evaluate() {
  // The load is a combo field with its own unit and has no row in the tables, so its text is read
  // separately.
  state_.load = runner_->textUtf8(kBkLoad);
  readTextFields<BreakerSizingState>(*runner_, state_,
                                     {kLoadFields, kFactorFields, kCoordinationFields});
  view_ = evaluateBreakerSizing(state_);
  return view_;
}

}  // namespace korvane
