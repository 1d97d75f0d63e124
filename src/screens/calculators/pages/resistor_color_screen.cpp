/*
 * Runs one page in two directions, from colour bands to a value and from a value to its bands.
 * Toggles, selects and the unit pick write into state_, the runner's evaluator derives view_ from
 * it, and syncSections() makes the widgets agree with state_ and shows only the section of the
 * current mode. The band selects are the one part built again at run time, when the band count
 * differs from builtCount_.
 */
#include "screens/calculators/pages/resistor_color_screen.h"

#include <QVBoxLayout>
#include <algorithm>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/resistor_viz.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/calc_text.h"
#include "screens/calculators/widgets/cite_footer.h"
#include "screens/calculators/widgets/color_swatch_bar.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/wrap_layout.h"

namespace korvane {

namespace {

constexpr double kSwatchGap = 6;  // between a band's select and its colour bar
constexpr double kUnitWidth = 84;

// A colour name without a hex value gets a pale grey, so the bar still shows something.
QColor swatch(const std::string& color) {
  const auto hex = colorHex(color);
  return hex ? hexToColor(*hex) : QColor(0xE2, 0xE8, 0xF0);
}

// Makes a margin-free vertical column whose spacing follows the UI scale. Callers cast its layout
// to QVBoxLayout with static_cast, so the layout type must not change here. With a null parent,
// the widget is owned once it is added to another layout.
QWidget* column(QWidget* parent, double spacing) {
  auto* w = new QWidget(parent);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  UiScale::bind(w, {.layoutSpacing = spacing});
  return w;
}

}  // namespace

ResistorColorScreen::ResistorColorScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("resistor_color_screen");
  runner_ = new CalcPageRunner([this]() -> const CalcView& {
    // The typed value is copied in both modes, so it is kept in state_ while the bands are being
    // read.
    state_.valueText = runner_->textUtf8(kResistanceField);
    view_ = resistorView(state_);
    return view_;
  });

  QWidget* body = column(nullptr, kSectionGap);
  body->setObjectName("resistor_inputs");
  auto* sections = static_cast<QVBoxLayout*>(body->layout());

  auto* toggles = new QWidget;
  toggles->setObjectName("resistor_toggles");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The height depends on the width, because the two toggles can wrap onto a second row when the
  // page is narrow.
  policy.setHeightForWidth(true);
  toggles->setSizePolicy(policy);
  auto* row = new WrapLayout(kToggleGap, kToggleRowGap, RowAlign::bottom, toggles);
  modeToggle_ = new SegmentedToggle(
      {"Bands → Value", "Value → Bands"}, state_.mode,
      runner_->onChoice(std::function<void(int)>([this](int i) { state_.pickMode(i); })));
  modeToggle_->setObjectName("mode_toggle");
  // The starting index 0 is only provisional; syncSections() sets it from state_.bandCount.
  countToggle_ = new SegmentedToggle(
      {"4-band", "5-band", "6-band"}, 0,
      runner_->onChoice(std::function<void(int)>([this](int i) { state_.pickBandCount(i); })));
  countToggle_->setObjectName("band_count_toggle");
  row->addWidget(modeToggle_);
  row->addWidget(countToggle_);
  sections->addWidget(toggles);

  drawingHolder_ = column(body, 0);
  drawingHolder_->setObjectName("resistor_drawing");
  sections->addWidget(drawingHolder_);
  // Directs the drawing into the holder, which places it between the toggles and the inputs.
  runner_->setDrawingSlot(static_cast<QVBoxLayout*>(drawingHolder_->layout()));
  runner_->setDrawing([this]() -> QWidget* {
    // Visibility is set before the early return, so the holder is hidden when there are no bands
    // to draw. A hidden widget takes no room in the layout, and the section gap around it goes
    // too.
    drawingHolder_->setVisible(!view_.drawn.empty());
    if (view_.drawn.empty()) return nullptr;
    return new VizContainer(new ResistorViz(view_.drawn), kDrawingWidth);
  });

  readingSection_ = column(body, 0);
  readingSection_->setObjectName("reading_section");
  bandHolder_ = static_cast<QVBoxLayout*>(readingSection_->layout());
  sections->addWidget(readingSection_);
  // Needs bandHolder_, assigned just above, because the new grid is added to it.
  buildBandGrid();

  markingGrid_ = new FieldGrid(2, body);
  markingGrid_->setObjectName("marking_section");
  // The select's values are ohms per unit: 4.7 with kΩ stands for 4.7 × 1000 = 4700 Ω. A pick
  // changes only the factor, not the typed text.
  valueField_ =
      new ComboField<double>("Resistance value", calcText(state_.valueText), {}, state_.unitFactor,
                             {{1, "Ω"}, {1000, "kΩ"}, {1000000, "MΩ"}},
                             runner_->onChoice(std::function<void(const double&)>(
                                 [this](const double& factor) { state_.unitFactor = factor; })),
                             kUnitWidth);
  valueField_->setObjectName(kResistanceField);
  markingGrid_->add(valueField_);
  // An empty widget takes the second column, so the value field keeps to half the width.
  markingGrid_->add(new QWidget);
  sections->addWidget(markingGrid_);
  runner_->bindText(kResistanceField, valueField_->input(), [this](const CalcInputState& s) {
    valueField_->setUnit(state_.unitFactor);
    valueField_->setInvalid(s.invalid);
  });
  runner_->bindState("sections", [this](const CalcInputState&) { syncSections(); });

  runner_->setTileColumns(3);
  runner_->setResultExtras([this]() {
    std::vector<QWidget*> extras;
    if (view_.message) extras.push_back(new MsgLine(calcText(view_.message->text), true));
    // The citation is added with or without a message, and comes after it when there is one.
    extras.push_back(new CiteFooter(view_.cite));
    return extras;
  });
  runner_->inputs()->addWidget(body);
  scaffold_ = CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

// Replaces the band selects and their colour bars with a set for state_.bandCount. The first call
// finds no old grid. Deletion is deferred to the event loop, so an old grid is first taken out of
// the layout and hidden, or it would stay visible beside the new one.
void ResistorColorScreen::buildBandGrid() {
  if (bandGrid_) {
    bandHolder_->removeWidget(bandGrid_);
    bandGrid_->hide();
    bandGrid_->deleteLater();
  }
  // These are plain pointers into the old grid, so they are dropped before the new widgets are
  // stored.
  bandSelects_.clear();
  bandSwatches_.clear();
  const std::vector<BandSlot> bandList = bandSlots(state_.bandCount);
  // At most three columns: four slots give a full row of three and one select below it.
  bandGrid_ = new FieldGrid(std::min<int>(int(bandList.size()), 3));
  bandGrid_->setObjectName("band_grid");
  for (int j = 0; j < int(bandList.size()); ++j) {
    std::vector<LabeledSelect<std::string>::Item> items;
    for (const BandOption& o : bandList[j].options) {
      items.push_back({o.color, calcText(o.label)});
    }
    auto* select = new LabeledSelect<std::string>(
        calcText(bandList[j].label), state_.cur.at(j), std::move(items),
        runner_->onChoice(std::function<void(const std::string&)>(
            [this, j](const std::string& color) { state_.cur.at(j) = color; })));
    select->setObjectName(QString("band_%1").arg(j));
    auto* bar = new ColorSwatchBar(swatch(state_.cur.at(j)));
    QWidget* field = column(nullptr, kSwatchGap);
    field->layout()->addWidget(select);
    field->layout()->addWidget(bar);
    bandGrid_->add(new HalfEligible(field));
    bandSelects_.push_back(select);
    bandSwatches_.push_back(bar);
  }
  bandHolder_->addWidget(bandGrid_);
  builtCount_ = state_.bandCount;
}

// Pushes state_ into the widgets. The rebuild has to come before the loop, so that the loop's
// indices refer to the selects of the current band count.
void ResistorColorScreen::syncSections() {
  const bool reading = state_.mode == ResistorColorState::kRead;
  modeToggle_->setSelected(state_.mode);
  // The toggle's first option is 4-band, hence the offset: 5 bands give index 1 and 6 bands give
  // index 2.
  countToggle_->setSelected(state_.bandCount - 4);
  readingSection_->setVisible(reading);
  markingGrid_->setVisible(!reading);
  // A pick keeps the selects (one of them is reporting it); a new count builds them anew.
  if (builtCount_ != state_.bandCount) buildBandGrid();
  for (int j = 0; j < int(bandSelects_.size()); ++j) {
    bandSelects_[j]->setValue(state_.cur.at(j));
    bandSwatches_[j]->setColor(swatch(state_.cur.at(j)));
  }
}

}  // namespace korvane
