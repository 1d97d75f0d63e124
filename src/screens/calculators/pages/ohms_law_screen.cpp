/*
 * Runs two sets of four fields, DC and AC, through one page. The toggle's mode picks the set to
 * work with, and bound state flags show its section and hide the other. evaluate() copies both
 * sets into state_ and keeps the result in view_, from which the circuit drawing is made.
 */
#include "screens/calculators/pages/ohms_law_screen.h"

#include <QVBoxLayout>

#include "screens/calculators/drawings/ohm_circuit_viz.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/calc_text.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

namespace {

// Labels pair with kOhmsDcIds and kOhmsAcIds by position, so a change of order here must be made
// there and in the state's texts too.
constexpr std::array<const char*, 4> kDcLabels{"Voltage (V)", "Current (A)", "Resistance (Ω)",
                                               "Power (W)"};
constexpr std::array<const char*, 4> kAcLabels{"Voltage (V)", "Current (A)", "Apparent (VA)",
                                               "PF (cosφ)"};

}  // namespace

OhmsLawScreen::OhmsLawScreen(const CalcMeta& meta, QWidget* parent) : CalcScreen(meta, parent) {
  setObjectName("ohms_law_screen");
  runner_ = new CalcPageRunner([this]() -> const CalcView& { return evaluate(); });
  toggle_ = new SegmentedToggle(
      {"DC", "AC (with PF)"}, state_.mode,
      runner_->onChoice(std::function<void(int)>([this](int mode) { state_.mode = mode; })));
  toggle_->setObjectName("ohms_law_mode");
  runner_->bindToggle(kOhmsModeId, toggle_);
  runner_->inputs()->addWidget(toggle_, 0, Qt::AlignLeft);
  auto* gap = new QWidget;
  UiScale::bind(gap, {.fixedHeight = kToggleGap});
  runner_->inputs()->addWidget(gap);

  // Both sections are built once and later shown or hidden, so switching modes does not lose the
  // texts typed in the other.
  for (int mode : {OhmsLawState::kDc, OhmsLawState::kAc}) {
    const bool dc = mode == OhmsLawState::kDc;
    auto* hint = new HintLine(dc ? ohmsDcHint() : ohmsAcHint());
    hint->setObjectName(kOhmsHintIds[mode]);
    // The gap is a widget so that it can be hidden with its section; otherwise the hidden section
    // would leave 16 units of empty space.
    auto* hintGap = new QWidget;
    UiScale::bind(hintGap, {.fixedHeight = kHintGap});
    auto* grid = new FieldGrid(4);
    grid->setObjectName(dc ? "dc_fields" : "ac_fields");
    const auto& ids = dc ? kOhmsDcIds : kOhmsAcIds;
    const auto& labels = dc ? kDcLabels : kAcLabels;
    const auto& texts = dc ? state_.dc : state_.ac;
    for (std::size_t k = 0; k < ids.size(); ++k) {
      grid->add(
          runner_->field(ids[k], QString::fromUtf8(labels[k]), QString::fromStdString(texts[k])));
    }
    // One flag, kept under the hint's id, moves the three widgets together. The pointers are
    // captured by value because the callback outlives this pass of the loop.
    runner_->bindState(kOhmsHintIds[mode], [hint, hintGap, grid](const CalcInputState& state) {
      hint->setVisible(state.shown);
      hintGap->setVisible(state.shown);
      grid->setVisible(state.shown);
    });
    runner_->inputs()->addWidget(hint);
    runner_->inputs()->addWidget(hintGap);
    runner_->inputs()->addWidget(grid);
  }

  runner_->setDrawing([this]() -> QWidget* {
    if (!view_.drawing) return nullptr;
    const auto& d = *view_.drawing;
    auto* viz = new OhmCircuitViz(d.volts, d.amps, d.ohms, d.watts, QString::fromStdString(d.mode));
    viz->setObjectName("ohm_circuit_viz");
    return new VizContainer(viz, kDrawingWidth);
  });
  scaffold_ = CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

// The hidden section is read as well, so state_ keeps both sets of texts in step with the fields.
const CalcView& OhmsLawScreen::evaluate() {
  for (std::size_t k = 0; k < 4; ++k) {
    state_.dc[k] = runner_->textUtf8(kOhmsDcIds[k]);
    state_.ac[k] = runner_->textUtf8(kOhmsAcIds[k]);
  }
  view_ = evaluateOhmsLaw(state_);
  return view_;
}

}  // namespace korvane
