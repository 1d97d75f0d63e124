/*
 * Wires the short-circuit form to the runner. Three choices are tied to members of state_, and two
 * tables describe the typed fields; the constructor turns each table into a captioned grid, and
 * evaluate() reads both back before computing view_. The drawing callback then works from view_
 * alone, so it shows the result of the last evaluation.
 */
#include "screens/calculators/pages/short_circuit_screen.h"

#include <QVBoxLayout>
#include <span>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/short_circuit_viz.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/widgets/bound_inputs.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"

namespace korvane {

namespace {

constexpr double kFormGap = 8;
constexpr double kVizMaxWidth = 520;

using TextField = TextFieldRow<ShortCircuitState>;
// The member pointer in a row says where in state_ the text goes. The table is used both to create
// the fields and to read them, so the two cannot drift apart.
constexpr TextField kSourceFields[] = {
    {kScUn, "Nominal voltage Un (V)", &ShortCircuitState::un},
    {kScSn, "Transformer Sn (kVA)", &ShortCircuitState::sn},
    {kScUk, "Impedance uk (%)", &ShortCircuitState::uk},
    {kScPcu, "Copper loss Pcu (kW)", &ShortCircuitState::pcu},
    {kScGrid, "Grid Sk″ (MVA, 0=∞)", &ShortCircuitState::grid},
    {kScZ0Ratio, "Z0 / Z1 ratio", &ShortCircuitState::z0Ratio},
};
constexpr TextField kCableFields[] = {
    {kScR, "Resistance R (mΩ)", &ShortCircuitState::r},
    {kScX, "Reactance X (mΩ)", &ShortCircuitState::x},
};

}  // namespace

ShortCircuitScreen::ShortCircuitScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("short_circuit");
  runner_ = new CalcPageRunner([this]() -> const CalcView& { return evaluate(); });
  QVBoxLayout* inputs = runner_->inputs();

  auto* bar = new ChoiceBar;
  indexChoice(runner_, bar, kScLevel, "Voltage level", {"LV ≤1kV (c=1.05)", "MV (c=1.10)"},
              &state_.level);
  // The order of the options has a meaning: state_.fault is the index of the pick, so 1 is
  // Line-Line and 2 is Line-Ground. Options must not be reordered for looks alone.
  indexChoice(runner_, bar, kScFault, "Fault type", {"3-phase", "Line-Line", "Line-Ground"},
              &state_.fault);
  indexChoice(runner_, bar, kScBasis, "Basis", {"Max (equipment)", "Min (protection)"},
              &state_.basis);
  inputs->addWidget(bar);
  inputs->addWidget(pageGap(kFormGap));

  // Takes a span so that the six source rows and the two cable rows go through the same code. It
  // adds the caption before the grid, so the order of the calls is the order on the page.
  const auto section = [this, inputs](const QString& caption, std::span<const TextField> fields) {
    inputs->addWidget(new SectionLabel(caption));
    auto* grid = new FieldGrid(3);
    addTextFields(runner_, grid, state_, fields);
    inputs->addWidget(grid);
  };
  section("Source — transformer + upstream grid", kSourceFields);
  section("Cable / busbar to fault point", kCableFields);

  runner_->setTileColumns(4);
  runner_->setDrawing([this]() -> QWidget* {
    // An empty drawing gives no widget; the current and label below may be read only when it is
    // set.
    if (!view_.drawing) return nullptr;
    return new VizContainer(new ShortCircuitViz(view_.drawing->ka, calcText(view_.drawing->label)),
                            kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

const CalcView& ShortCircuitScreen::evaluate() {
  // Both tables must be listed, or what is typed in the missing section would not reach state_ and
  // the calculation would keep the earlier texts.
  readTextFields<ShortCircuitState>(*runner_, state_, {kSourceFields, kCableFields});
  view_ = evaluateShortCircuit(state_);
  return view_;
}

}  // namespace korvane
