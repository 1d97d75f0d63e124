/*
 * Assembles the generator sizing page from a rating choice, a start method select and two grids of
 * fields. Choices and units go into state_ as they are picked, whereas typed texts stay in the
 * runner. evaluate() fetches the six texts, combines them with state_ and stores the outcome in
 * view_, which supplies the bars for the drawing.
 */
#include "screens/calculators/pages/generator_sizing_screen.h"

#include <QVBoxLayout>

#include "calculators/calculations/generator_sizing.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/gen_bars_viz.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/pages/unit_field.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"
#include "ui/kit/ui_scale.h"

namespace korvane {

GeneratorSizingScreen::GeneratorSizingScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("generator_sizing");
  runner_ = new CalcPageRunner([this]() -> const GeneratorSizingView& { return evaluate(); });
  QVBoxLayout* inputs = runner_->inputs();

  QStringList ratings;
  // The rating is stored as a position in this list, so reordering the labels changes what a
  // stored index means.
  for (const char* r : GeneratorSizingState::kRatingLabels) ratings << calcText(r);
  auto* bar = new ChoiceBar;
  auto* rating = bar->add(new ChoiceGroup(
      "Rating (ISO 8528)", ratings, state_.rating,
      runner_->onChoice(std::function<void(int)>([this](int i) { state_.rating = i; }))));
  rating->toggle()->setObjectName(kGenRatingChoice);
  runner_->bindToggle(kGenRatingChoice, rating->toggle());
  inputs->addWidget(bar);
  inputs->addWidget(pageGap(kSelectGap));

  std::vector<LabeledSelect<int>::Item> methods;
  for (std::size_t i = 0; i < genStartMethods.size(); ++i) {
    // The value of each item is its index in genStartMethods, so state_.startMethod can be used to
    // look up the method again. The third entry, for example, is stored as 2.
    methods.push_back({static_cast<int>(i), calcText(genStartMethods[i].label)});
  }
  auto* start = new LabeledSelect<int>("Motor start method", state_.startMethod, methods,
                                       runner_->onChoice(std::function<void(const int&)>(
                                           [this](const int& i) { state_.startMethod = i; })));
  start->setObjectName("start_method");
  // Binding through UiScale ties the width of 320 and the label gap to the interface scale instead
  // of fixing them as plain pixels.
  UiScale::bind(start, {.fixedWidth = kSelectWidth, .layoutSpacing = FieldColumn::kLabelGap});
  // Shows the stored method again whenever the input state is delivered, so the select follows
  // state_ and not its own last pick.
  runner_->bindState("start_method",
                     [this, start](const CalcInputState&) { start->setValue(state_.startMethod); });
  // Without an alignment, Qt would centre a widget of fixed width in a wider column; this keeps
  // the select at the left edge.
  inputs->addWidget(start, 0, Qt::AlignLeft);

  inputs->addWidget(new SectionLabel("Running load"));
  auto* load = new FieldGrid(3);
  // The running load and the motor have separate unit members, so changing one leaves the other
  // alone. Horsepower is offered only for the motor.
  load->add(unitField(runner_, kGenRun.key, kGenRun.label, kGenRun.initial, &state_.loadUnit,
                      {"kW", "kVA"}));
  load->add(runner_->field(kGenPf.key, kGenPf.label, kGenPf.initial));
  load->add(runner_->field(kGenMargin.key, kGenMargin.label, kGenMargin.initial));
  inputs->addWidget(load);

  inputs->addWidget(new SectionLabel("Largest motor & site conditions"));
  auto* site = new FieldGrid(3);
  site->add(unitField(runner_, kGenMotor.key, kGenMotor.label, kGenMotor.initial, &state_.motorUnit,
                      {"kW", "HP", "kVA"}));
  site->add(runner_->field(kGenAltitude.key, kGenAltitude.label, kGenAltitude.initial));
  site->add(runner_->field(kGenTemp.key, calcText(kGenTemp.label), kGenTemp.initial));
  inputs->addWidget(site);

  runner_->setDrawing([this]() -> QWidget* {
    // No bars means no drawing widget.
    if (!view_.bars) return nullptr;
    return new VizContainer(new GenBarsViz(*view_.bars), kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  // This must follow the last field, since evaluate() reads every text by its key.
  runner_->refresh();
}

const GeneratorSizingView& GeneratorSizingScreen::evaluate() {
  const auto t = [this](const GenField& f) { return runner_->textUtf8(f.key); };
  // The order here has to follow the members of GenSizingTexts: run, power factor, margin, motor,
  // altitude, temperature. As the entries share one type, the compiler would not notice a swap.
  const GenSizingTexts texts{t(kGenRun),   t(kGenPf),       t(kGenMargin),
                             t(kGenMotor), t(kGenAltitude), t(kGenTemp)};
  view_ = generatorSizingView(state_, texts);
  return view_;
}

}  // namespace korvane
