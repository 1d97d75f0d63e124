/*
 * Lays out the residential load form and builds the breakdown panel shown with its results. The
 * order of kResidentialFields carries the whole page: the constructor places entries 0 to 3, 4 to
 * 8 and 9 to 11 in three grids, and evaluate() passes the twelve texts on in the same index order.
 * Unit and heat system picks are stored in state_, and the breakdown left in view_ is turned into
 * a new BreakdownTable by the result extras callback.
 */
#include "screens/calculators/pages/residential_load_screen.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "calculators/calculations/residential_load.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/dashed_border.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr tokens::TextStyle kRowLabel{tokens::kFamilyInterface, 13, 400};
constexpr tokens::TextStyle kRowValue{tokens::kFamilyNumbers, 13, 500};
constexpr tokens::TextStyle kTotalLabel{tokens::kFamilyInterface, 13, 700};
constexpr tokens::TextStyle kTotalValue{tokens::kFamilyNumbers, 13, 700};
// Both are shares of full opacity for the same blue: 4 % for the panel's fill, 25 % for the dashed
// edge that the page wraps around it.
constexpr double kBreakdownTint = 0.04;
constexpr double kBreakdownOutline = 0.25;

QLabel* breakdownText(const std::string& text, const tokens::TextStyle& style, QRgb rgb,
                      Qt::Alignment align) {
  auto* label = new QLabel(calcText(text));
  // QLabel otherwise guesses the format, and text that looks like markup would be rendered as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(align | Qt::AlignVCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, tokens::color(rgb));
  label->setPalette(palette);
  UiScale::bind(label, {.textStyle = style});
  return label;
}

}  // namespace

// Fills a two-column grid from top to bottom with the demand rows, a rule across both columns and
// the total. The texts are copied into labels here, so the table does not follow later changes of
// the breakdown.
BreakdownTable::BreakdownTable(const ResidentialBreakdown& breakdown, QWidget* parent)
    : QWidget(parent) {
  using namespace tokens;
  setObjectName("breakdown_table");
  auto* grid = new QGridLayout(this);
  // Column 0 takes the spare width, which pushes the values to the right edge.
  grid->setColumnStretch(0, 1);
  int row = 0;
  for (const BreakdownLine& line : breakdown.rows) {
    grid->addWidget(breakdownText(line.label, kRowLabel, kInkSecondary, Qt::AlignLeft), row, 0);
    grid->addWidget(breakdownText(line.value, kRowValue, kBrandBlue, Qt::AlignRight), row, 1);
    ++row;
  }
  auto* rule = new QFrame;
  rule->setObjectName("breakdown_rule");
  // The rule is a bare frame with no shape of its own, so its colour comes from filling the
  // background with the palette's Window colour; without this flag the line would not show.
  rule->setAutoFillBackground(true);
  QPalette palette = rule->palette();
  palette.setColor(QPalette::Window, AppColors::borderSoft());
  rule->setPalette(palette);
  UiScale::bind(rule, {.fixedHeight = 1});
  // The rule takes the current row and the increment leaves the next one for the total: three
  // demand rows use 0 to 2, the rule 3 and the total 4. With no demand rows the rule lands on 0
  // and the total on 1.
  grid->addWidget(rule, row++, 0, 1, 2);
  grid->addWidget(breakdownText(breakdown.total.label, kTotalLabel, kInk, Qt::AlignLeft), row, 0);
  grid->addWidget(breakdownText(breakdown.total.value, kTotalValue, kInk, Qt::AlignRight), row, 1);
  UiScale::bind(this, {.layoutMargins = kPadding, .layoutSpacing = kLineGap});
}

// Paints only the tinted fill, with the pen off, since the outline belongs to the DashedRRect
// around the table. The labels are child widgets, so Qt draws them on top of it.
void BreakdownTable::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tokens::withOpacity(tokens::kBrandBlue, kBreakdownTint));
  const double r = UiScale::pxF(this, kRadius);
  p.drawRoundedRect(QRectF(rect()), r, r);
}

ResidentialLoadScreen::ResidentialLoadScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("residential_load");
  runner_ = new CalcPageRunner([this]() -> const ResidentialView& { return evaluate(); });
  QVBoxLayout* inputs = runner_->inputs();

  QStringList voltages;
  // The labels keep the order of kServiceVoltages, so the index picked is also the index into that
  // table.
  for (const ServiceVoltage& v : kServiceVoltages) voltages << calcText(v.label);
  auto* bar = new ChoiceBar;
  bar->add(runner_->indexChoice("Method", "method", calcTexts(ResidentialLoadState::kMethodLabels),
                                state_.method));
  bar->add(runner_->indexChoice("Service voltage", "voltage", voltages, state_.voltage));
  inputs->addWidget(bar);

  // Adds a caption and an empty four-column grid below it, then returns the grid for the caller to
  // fill. The calls must therefore follow the order of the sections on the page.
  const auto section = [&](const char* caption) {
    inputs->addWidget(new SectionLabel(caption));
    auto* grid = new FieldGrid(4);
    inputs->addWidget(grid);
    return grid;
  };
  const auto addField = [this](FieldGrid* grid, int index) {
    const ResidentialField& f = kResidentialFields[index];
    grid->add(runner_->field(f.key, f.label, f.initial));
  };

  FieldGrid* general = section("General lighting & small-power");
  const ResidentialField& areaField = kResidentialFields[0];
  // Field 0 is built by hand because it carries a unit select, which is why the loop below starts
  // at 1. It is registered under the same table key, so evaluate() reads it like the others.
  auto* area = new ComboField<QString>(
      areaField.label, areaField.initial, {}, calcText(state_.areaUnit),
      {{"ft", "ft²"}, {"m", "m²"}},
      runner_->onChoice(std::function<void(const QString&)>(
          [this](const QString& unit) { state_.areaUnit = unit.toStdString(); })));
  area->setObjectName(areaField.key);
  runner_->bindText(areaField.key, area->input(), [this, area](const CalcInputState& s) {
    area->setInvalid(s.invalid);
    area->setUnit(calcText(state_.areaUnit));
  });
  general->add(area);
  for (int i = 1; i < 4; ++i) addField(general, i);

  FieldGrid* appliances = section("Major appliances (kW, nameplate)");
  for (int i = 4; i < 9; ++i) addField(appliances, i);

  FieldGrid* hvac = section("HVAC (noncoincident) & EV");
  addField(hvac, 9);
  addField(hvac, 10);
  // Sits between fields 10 and 11 in the grid but has no entry in kResidentialFields; its choice
  // travels in state_ instead of among the twelve texts.
  auto* heat = hvac->add(new LabeledSelect<QString>(
      "Heat system", calcText(state_.heatSystem),
      {{"central", "Central electric"}, {"hp", "Heat pump"}, {"multi", "≥4 separate units"}},
      runner_->onChoice(std::function<void(const QString&)>(
          [this](const QString& key) { state_.heatSystem = key.toStdString(); }))));
  heat->setObjectName("heatSystem");
  // A select has no text to bind, so this state binding is what makes it show the stored key
  // again.
  runner_->bindState("heatSystem", [this, heat](const CalcInputState&) {
    heat->setValue(calcText(state_.heatSystem));
  });
  addField(hvac, 11);

  runner_->setResultExtras([this]() -> std::vector<QWidget*> {
    // Without a breakdown the list is empty and no panel appears. Otherwise a new table is built
    // from the latest view_.
    if (!view_.breakdown) return {};
    return {new DashedRRect(new BreakdownTable(*view_.breakdown),
                            tokens::withOpacity(tokens::kBrandBlue, kBreakdownOutline))};
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

const ResidentialView& ResidentialLoadScreen::evaluate() {
  const auto t = [this](int i) { return runner_->textUtf8(kResidentialFields[i].key); };
  // The list is positional: t(0) is the area and t(11) the last HVAC field. Reordering
  // kResidentialFields without changing the order expected here would put numbers in the wrong
  // places while still compiling.
  view_ = residentialLoadView(
      state_, {t(0), t(1), t(2), t(3), t(4), t(5), t(6), t(7), t(8), t(9), t(10), t(11)});
  return view_;
}

}  // namespace korvane
