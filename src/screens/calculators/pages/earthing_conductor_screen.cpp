/*
 * Runs the earthing conductor page, which offers two methods with separate inputs. Both input
 * grids are built once and stay in the layout; the runner's input state shows or hides each as a
 * whole. Selects write to state_ directly, and evaluate() gathers the typed texts of both grids
 * before calculating view_. Switching the method therefore discards nothing.
 */
#include "screens/calculators/pages/earthing_conductor_screen.h"

#include <QVBoxLayout>

#include "screens/calculators/drawings/conductor_viz.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/widgets/bound_inputs.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"

namespace korvane {

EarthingConductorScreen::EarthingConductorScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("earthing_conductor");
  runner_ = new CalcPageRunner([this]() -> const CalcView& { return evaluate(); });

  // The method is stored as a list position: 0 for the adiabatic method, 1 for the NEC table.
  auto* method = new SegmentedToggle(
      {"IEC / BS adiabatic", "NEC 250.122 table"}, state_.method,
      runner_->onChoice(std::function<void(int)>([this](int i) { state_.method = i; })));
  method->setObjectName(kEarthingMethod);
  runner_->bindToggle(kEarthingMethod, method);
  // The stretch after the toggle takes up the spare width, which keeps the toggle at the left of
  // its row.
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->addWidget(method);
  rowLayout->addStretch(1);
  runner_->inputs()->addWidget(row);
  runner_->inputs()->addWidget(pageGap(18));
  // Both builders register their inputs with runner_, so they can run only after it has been
  // created.
  runner_->inputs()->addWidget(buildIec());
  runner_->inputs()->addWidget(buildNec());

  runner_->setTileColumns(3);
  runner_->setDrawing([this]() -> QWidget* {
    // A view without drawing data gives no widget. Otherwise the size and material are taken from
    // view_ at the time of the call.
    if (!view_.drawing) return nullptr;
    return new VizContainer(
        new ConductorViz(view_.drawing->mm2, QString::fromStdString(view_.drawing->material)), 440);
  });
  CalcScaffold::frame(this, runner_);
  // The first refresh comes last because evaluate() asks for texts by key, and the builders above
  // have to register those keys first.
  runner_->refresh();
}

QWidget* EarthingConductorScreen::buildIec() {
  auto* grid = new FieldGrid(3);
  grid->setObjectName(kEarthingIecInputs);
  // Each unit's value is the number of amperes it stands for: picking "kA" stores 1000 and "A"
  // stores 1. The typed text is not converted when the unit changes, so "6" stays "6".
  auto* fault = grid->add(
      new ComboField<double>("Fault current", QString::fromStdString(state_.faultCurrent), {},
                             state_.faultCurrentUnit, {{1000, "kA"}, {1, "A"}},
                             runner_->onChoice(std::function<void(const double&)>(
                                 [this](const double& unit) { state_.faultCurrentUnit = unit; })),
                             84));
  fault->setObjectName(kEarthingFaultCurrent);
  // Brings the invalid mark and the unit up to date from the input state and state_; the typed
  // text is left alone.
  runner_->bindText(kEarthingFaultCurrent, fault->input(),
                    [this, fault](const CalcInputState& state) {
                      fault->setInvalid(state.invalid);
                      fault->setUnit(state_.faultCurrentUnit);
                    });
  grid->add(runner_->field(kEarthingTime, "Disconnection time (s)",
                           QString::fromStdString(state_.disconnectionTime)));
  // Each pair is a code and its label. The codes, such as "Cu" for "Copper", are the values for
  // state_, so rewording a label is harmless while changing a code also affects whatever reads the
  // state.
  grid->add(codeSelect(runner_, kEarthingIecMaterial, "Material", &state_.iecMaterial,
                       {{"Cu", "Copper"}, {"Al", "Aluminium"}, {"Steel", "Steel"}}));
  grid->add(codeSelect(runner_, kEarthingInsulation, "Insulation", &state_.insulation,
                       {{"pvc", "PVC 70°C"}, {"xlpe", "XLPE / EPR 90°C"}}));
  grid->add(codeSelect(
      runner_, kEarthingLocation, "Conductor location", &state_.location,
      {{"sep", "Separate PE (30°C start)"}, {"bunch", "Bunched / cable core (op-temp start)"}}));
  grid->add(runner_->field(kEarthingPhaseCsa, "Phase CSA Sₚₕ (mm², opt.)",
                           QString::fromStdString(state_.phaseCsa)));
  // The grid is bound under a key of its own, so one callback shows or hides all its fields
  // together.
  runner_->bindState(kEarthingIecInputs,
                     [grid](const CalcInputState& state) { grid->setVisible(state.shown); });
  return grid;
}

QWidget* EarthingConductorScreen::buildNec() {
  auto* grid = new FieldGrid(2);
  grid->setObjectName(kEarthingNecInputs);
  grid->add(runner_->field(kEarthingRating, "OCPD rating (A)",
                           QString::fromStdString(state_.ocpdRating)));
  // This material has its own state member, apart from iecMaterial, so a choice made for one
  // method does not alter the other. Steel is offered only in the adiabatic grid.
  grid->add(codeSelect(runner_, kEarthingNecMaterial, "Material", &state_.necMaterial,
                       {{"Cu", "Copper"}, {"Al", "Aluminium"}}));
  runner_->bindState(kEarthingNecInputs,
                     [grid](const CalcInputState& state) { grid->setVisible(state.shown); });
  return grid;
}

// Reads all four texts whichever method is chosen, so fields in the hidden grid keep their place
// in state_. The fault current's unit and the selects are already there.
const CalcView& EarthingConductorScreen::evaluate() {
  state_.faultCurrent = runner_->textUtf8(kEarthingFaultCurrent);
  state_.disconnectionTime = runner_->textUtf8(kEarthingTime);
  state_.phaseCsa = runner_->textUtf8(kEarthingPhaseCsa);
  state_.ocpdRating = runner_->textUtf8(kEarthingRating);
  view_ = evaluateEarthingConductor(state_);
  return view_;
}

}  // namespace korvane
