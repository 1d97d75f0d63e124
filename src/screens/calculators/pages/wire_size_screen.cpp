/*
 * Builds a calculator page that sizes a cable from circuit choices and typed values, and draws the
 * cross-section of the result. Toggles and selects write straight into integer members of state_,
 * while typed text is kept by the runner. evaluate() passes both to wireSizeView() and keeps the
 * answer in view_, from which the drawing callback builds its picture. The runner has to be
 * created before any control, and the first refresh has to follow the last one.
 */
#include "screens/calculators/pages/wire_size_screen.h"

#include <QVBoxLayout>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/cable_xsec_viz.h"
#include "screens/calculators/pages/page_gap.h"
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

constexpr double kBlockGap = 18;
constexpr double kVizMaxWidth = 440;

}  // namespace

WireSizeScreen::WireSizeScreen(const CalcMeta& meta, QWidget* parent) : CalcScreen(meta, parent) {
  setObjectName("wire_size");
  runner_ = new CalcPageRunner([this]() -> const WireSizeView& { return evaluate(); });
  addChoices();
  addFields();
  runner_->setDrawing([this]() -> QWidget* {
    // No picture is made when the view has no drawing; the fields below may be read only after
    // this check.
    if (!view_.drawing) return nullptr;
    const WsDrawing& d = *view_.drawing;
    return new VizContainer(
        new CableXsecViz(calcText(d.sizeName), d.areaMm2, QString::fromStdString(d.material)),
        kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

void WireSizeScreen::addChoices() {
  // One row for each toggle: the name shown, its options, the state member holding the pick and
  // the key used with the runner. The table is local, but its targets point into state_, which
  // lives as long as the screen.
  struct Group {
    const char* name;
    QStringList labels;
    int* target;
    const char* key;
  };
  const Group groups[] = {
      {"Standard", calcTexts(WireSizeState::kStandardLabels), &state_.standard, "standard"},
      {"System", calcTexts(WireSizeState::kSystemLabels), &state_.system, "system"},
      {"Conductor", calcTexts(WireSizeState::kMaterialLabels), &state_.material, "material"},
      {"Insulation", calcTexts(WireSizeState::kInsulationLabels), &state_.insulation, "insulation"},
  };
  // Every toggle shows the page's pick: a tap only reports it.
  auto* bar = new ChoiceBar;
  for (const Group& g : groups) bar->add(runner_->indexChoice(g.name, g.key, g.labels, *g.target));
  runner_->inputs()->addWidget(bar);
  runner_->inputs()->addWidget(pageGap(kBlockGap));
}

void WireSizeScreen::addFields() {
  auto* grid = new FieldGrid(3);

  auto* load = new ComboField<QString>(
      calcText("Load — current (A)"), kWsLoad.initial, {}, QString::fromStdString(state_.loadUnit),
      {{"A", "A"}, {"kW", "kW"}},
      runner_->onChoice(std::function<void(const QString&)>(
          [this](const QString& unit) { state_.loadUnit = unit.toStdString(); })));
  load->setObjectName(kWsLoad.key);
  // The unit shown is taken from the state each time this runs. A label is set only if one is
  // supplied, so without it the current wording remains.
  runner_->bindText(kWsLoad.key, load->input(), [this, load](const CalcInputState& s) {
    load->setUnit(QString::fromStdString(state_.loadUnit));
    load->setInvalid(s.invalid);
    if (s.label) load->setLabel(calcText(*s.label));
  });
  grid->add(load);
  grid->add(runner_->field(kWsVolts.key, "System voltage (V)", kWsVolts.initial));
  grid->add(runner_->field(kWsPf.key, "Power factor", kWsPf.initial));

  // A select shows a pick once the page has stored it.
  const auto select = [this, grid](const char* key, const QString& label, int* target,
                                   std::vector<LabeledSelect<int>::Item> items) {
    // The callbacks capture the target pointer by value because they outlive this call. The
    // pointer must therefore refer to something lasting, such as a member of state_, and not to a
    // local variable.
    auto* s = new LabeledSelect<int>(label, *target, std::move(items),
                                     runner_->onChoice(std::function<void(const int&)>(
                                         [target](const int& v) { *target = v; })));
    s->setObjectName(key);
    runner_->bindState(key, [s, target](const CalcInputState& state) {
      s->setValue(*target);
      // Visibility changes separately from the value, so a hidden select keeps its stored pick.
      s->setVisible(state.shown);
    });
    grid->add(s);
  };
  std::vector<LabeledSelect<int>::Item> methods;
  // The stored method is a position in kMethods, not a name: picking the third entry stores 2.
  // Reordering that list would change what a given number selects.
  for (int i = 0; i < int(std::size(WireSizeState::kMethods)); ++i) {
    methods.push_back({i, calcText(WireSizeState::kMethods[i])});
  }
  select(kWsMethod, "Installation method", &state_.method, std::move(methods));

  grid->add(runner_->field(kWsLength.key, "Run length (m)", kWsLength.initial));
  grid->add(runner_->field(kWsAmbient.key, calcText("Ambient temp (°C)"), kWsAmbient.initial));
  std::vector<LabeledSelect<int>::Item> counts;
  // Offers 1 up to and including kMaxGrouped, with the stored value equal to the number shown.
  for (int n = 1; n <= WireSizeState::kMaxGrouped; ++n) counts.push_back({n, QString::number(n)});
  select("grouped", "Circuits grouped", &state_.grouped, std::move(counts));
  grid->add(runner_->field(kWsDropLimit.key, "Max volt-drop (%)", kWsDropLimit.initial));
  runner_->inputs()->addWidget(grid);
}

// The six texts go in by position and must keep the order wireSizeView() takes. Each call
// overwrites view_, so the returned reference shows the latest result.
const WireSizeView& WireSizeScreen::evaluate() {
  const auto t = [this](const FieldText& f) { return runner_->textUtf8(f.key); };
  view_ = wireSizeView(
      state_, {t(kWsLoad), t(kWsVolts), t(kWsPf), t(kWsLength), t(kWsAmbient), t(kWsDropLimit)});
  return view_;
}

}  // namespace korvane
