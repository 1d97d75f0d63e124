/*
 * Builds a page whose choices write straight into state_, while typed texts live in the runner's
 * fields and are copied over by evaluate(). From that state evaluate() fills view_, which the
 * runner gets by reference and the drawing callback reads for its picture. The IEC and NEC blocks
 * both exist from the start, and bound state flags show or hide them. The first refresh() ends the
 * constructor, once the fields it reads are in place.
 */
#include "screens/calculators/pages/ground_fault_screen.h"

#include <QVBoxLayout>
#include <span>

#include "calculators/calculations/ground_fault.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/ground_fault_loop_viz.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/widgets/bound_inputs.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

namespace {

constexpr double kTimeGap = 14;
constexpr double kTimeWidth = 220;
constexpr double kFormGap = 8;
constexpr double kVizMaxWidth = 500;

// The texts each side keeps, by key.
using TextField = TextFieldRow<GroundFaultState>;
// The order matters, because buildIec() cuts this list by position: entries 0 to 3 go before the
// device select, In and Iₐ after it.
constexpr TextField kIecFields[] = {
    {kGfU0, "U₀ phase-earth (V)", &GroundFaultState::u0},
    {kGfZe, "Ze external loop (Ω)", &GroundFaultState::ze},
    {kGfR1R2, "(R1+R2) @20°C (Ω)", &GroundFaultState::r1r2},
    {kGfTemp, "Conductor op-temp (°C)", &GroundFaultState::temp},
    {kGfIn, "Device rating In (A)", &GroundFaultState::in},
    {kGfIa, "Disconnect current Iₐ (A)", &GroundFaultState::ia},
};
// buildNec() takes entry 0 on its own and puts the other three after the conductor selects, so %Z
// must stay first.
constexpr TextField kNecFields[] = {
    {kGfPctZ, "Transformer %Z", &GroundFaultState::pctZ},
    {kGfLength, "Length one-way (ft)", &GroundFaultState::length},
    {kGfConn, "Connection res. (mΩ)", &GroundFaultState::conn},
    {kGfBreaker, "Breaker rating (A, opt.)", &GroundFaultState::breaker},
};

// A block shown on one side only.
void showFor(CalcPageRunner* runner, const char* key, QWidget* block) {
  // The key is both the widget's name and the binding key, so the evaluated page must report its
  // shown flag under this same key.
  block->setObjectName(key);
  runner->bindState(key, [block](const CalcInputState& state) { block->setVisible(state.shown); });
}

}  // namespace

GroundFaultScreen::GroundFaultScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("ground_fault");
  // The explicit return type keeps this a reference to view_; a deduced one would return a copy of
  // the CalcView.
  runner_ = new CalcPageRunner([this]() -> const CalcView& { return evaluate(); });
  runner_->inputs()->addWidget(buildChoices());
  runner_->inputs()->addWidget(pageGap(kFormGap));
  runner_->inputs()->addWidget(buildIec());
  runner_->inputs()->addWidget(buildNec());

  runner_->setTileColumns(4);
  // The callback reads view_ when it runs, so it draws the latest evaluation. With no drawing in
  // the view it returns null and builds no picture.
  runner_->setDrawing([this]() -> QWidget* {
    if (!view_.drawing) return nullptr;
    const GroundFaultDrawing& d = *view_.drawing;
    return new VizContainer(new GroundFaultLoopViz(d.zs, d.iFault, d.tone, calcText(d.lineLabel),
                                                   calcText(d.returnLabel)),
                            kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  // This comes last because evaluate() reads the text fields by key, and they must exist by then.
  runner_->refresh();
}

QWidget* GroundFaultScreen::buildChoices() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* bar = new ChoiceBar;
  indexChoice(runner_, bar, kGfStandard, "Standard", {"IEC / BS 7671", "NEC 250.4"},
              &state_.standard);
  // Picking a system can change state_.ze, so the new text is also put in the Ze field. Without
  // that, the next evaluate() would copy the field's old text back over it.
  indexChoice(runner_, bar, kGfSystem, "System", {"TN", "TT"}, &state_.system, [this](int i) {
    pickGroundFaultSystem(state_, i);
    runner_->setText(kGfZe, QString::fromStdString(state_.ze));
  });
  indexChoice(runner_, bar, kGfConductor, "Conductor", {"Cu", "Al"}, &state_.conductor);
  layout->addWidget(bar);

  // The disconnection time, IEC side only, 14 below the choice bar.
  auto* timeRow = new QWidget;
  auto* timeLayout = new QHBoxLayout(timeRow);
  timeLayout->setContentsMargins(0, 0, 0, 0);
  // The gap is the row's own top margin, so it goes away together with the row when the NEC side
  // is chosen.
  UiScale::bind(timeRow, {.layoutMargins = QMarginsF(0, kTimeGap, 0, 0)});
  // The select has a key of its own, since kGfDisconnectTime belongs to the whole row, which is
  // what gets shown or hidden.
  auto* time = codeSelect(runner_, "disconnect_time_select", "Disconnection time",
                          &state_.disconnectTime, codeOptions(loopDisconnectTimes));
  UiScale::bind(time, {.fixedWidth = kTimeWidth});
  timeLayout->addWidget(time);
  timeLayout->addStretch(1);
  showFor(runner_, kGfDisconnectTime, timeRow);
  layout->addWidget(timeRow);
  return column;
}

QWidget* GroundFaultScreen::buildIec() {
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new SectionLabel("IEC / BS 7671 — measured / known loop"));
  auto* grid = new FieldGrid(3);
  const std::span<const TextField> iec(kIecFields);
  addTextFields(runner_, grid, state_, iec.first(4));
  grid->add(codeSelect(runner_, kGfDevice, "Protective device", &state_.device,
                       codeOptions(loopDevices)));
  addTextFields(runner_, grid, state_, iec.subspan(4));
  layout->addWidget(grid);
  showFor(runner_, kGfIecInputs, block);
  return block;
}

QWidget* GroundFaultScreen::buildNec() {
  auto* block = new QWidget;
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new SectionLabel("NEC 250.4 — built from components"));
  auto* grid = new FieldGrid(3);
  // These options are built by hand because a voltage has a value to store and a separate label to
  // show.
  CodeOptions volts;
  for (const NecVoltageOption& v : necSystemVoltages) {
    volts.emplace_back(calcText(v.value), calcText(v.label));
  }
  grid->add(codeSelect(runner_, kGfSystemVoltage, "System voltage", &state_.systemVoltage, volts));
  grid->add(codeSelect(runner_, kGfTransformerKva, "Transformer (kVA)", &state_.transformerKva,
                       codeOptions(necTransformerKva)));
  const std::span<const TextField> nec(kNecFields);
  addTextFields(runner_, grid, state_, nec.first(1));
  // The code "Cu" or "Al" goes to state_.material, apart from state_.conductor, which the choice
  // bar sets.
  grid->add(codeSelect(runner_, kGfMaterial, "Conductor material", &state_.material,
                       {{"Cu", "Copper"}, {"Al", "Aluminum"}}));
  grid->add(codeSelect(runner_, kGfLineSize, "Line conductor (AWG)", &state_.lineSize,
                       codeOptions(necLineSizes)));
  grid->add(
      codeSelect(runner_, kGfEgcSize, "EGC (AWG)", &state_.egcSize, codeOptions(necEgcSizes)));
  addTextFields(runner_, grid, state_, nec.subspan(1));
  layout->addWidget(grid);
  showFor(runner_, kGfNecInputs, block);
  return block;
}

// Reads the texts of both sides, the hidden one too, so state_ matches the fields whichever
// standard is chosen. The fields win over state_ here: code that changes a text in state_ must
// also set its field. The result is stored in view_ before returning, so the reference outlives
// the call.
const CalcView& GroundFaultScreen::evaluate() {
  readTextFields<GroundFaultState>(*runner_, state_, {kIecFields, kNecFields});
  view_ = evaluateGroundFault(state_);
  return view_;
}

}  // namespace korvane
