/*
 * Builds the power form and hands the runner two callbacks: one copies the field texts into state_
 * and computes view_ from it, the other draws the triangle from that same view_. The phase toggle
 * writes to state_ as it is picked, whereas the three texts reach it only inside evaluate(). Since
 * evaluate() looks the fields up by id, they have to be created before the closing refresh().
 */
#include "screens/calculators/pages/power_screen.h"

#include <QVBoxLayout>

#include "screens/calculators/drawings/power_triangle_viz.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

PowerScreen::PowerScreen(const CalcMeta& meta, QWidget* parent) : CalcScreen(meta, parent) {
  setObjectName("power_screen");
  runner_ = new CalcPageRunner([this]() -> const CalcView& { return evaluate(); });
  runner_->setTileColumns(2);
  toggle_ = new SegmentedToggle(
      {"1-Phase", "3-Phase"}, state_.phase,
      runner_->onChoice(std::function<void(int)>([this](int phase) { state_.phase = phase; })));
  toggle_->setObjectName("power_phase");
  runner_->bindToggle(kPowerPhaseId, toggle_);
  runner_->inputs()->addWidget(toggle_, 0, Qt::AlignLeft);
  auto* gap = new QWidget;
  UiScale::bind(gap, {.fixedHeight = kToggleGap});
  runner_->inputs()->addWidget(gap);

  auto* grid = new FieldGrid(3);
  grid->add(runner_->field(kPowerVoltageId, "Voltage (V)", QString::fromStdString(state_.voltage)));
  grid->add(runner_->field(kPowerCurrentId, "Current (A)", QString::fromStdString(state_.current)));
  grid->add(runner_->field(kPowerPfId, QString::fromUtf8("PF (cosφ)"),
                           QString::fromStdString(state_.powerFactor)));
  runner_->inputs()->addWidget(grid);

  runner_->setDrawing([this]() -> QWidget* {
    // With no drawing in view_ a null widget stands for an empty drawing area, and the
    // dereferences below are not reached.
    if (!view_.drawing) return nullptr;
    auto* viz = new PowerTriangleViz(view_.drawing->cosPhi, view_.drawing->sinPhi);
    viz->setObjectName("power_triangle_viz");
    return new VizContainer(viz, kDrawingWidth);
  });
  scaffold_ = CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

// The result is kept in view_ because the drawing callback needs it after this call. The returned
// reference points at that member, so its content changes with the next evaluation.
const CalcView& PowerScreen::evaluate() {
  state_.voltage = runner_->textUtf8(kPowerVoltageId);
  state_.current = runner_->textUtf8(kPowerCurrentId);
  state_.powerFactor = runner_->textUtf8(kPowerPfId);
  view_ = evaluatePower(state_);
  return view_;
}

}  // namespace korvane
