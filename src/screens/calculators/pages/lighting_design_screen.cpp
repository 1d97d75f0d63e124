/*
 * Lays out the lighting inputs and draws the room with its fixtures in a regular grid. The ten
 * texts stay in the runner's fields and are read by index through kLightingFields, while units and
 * space type are held in state_. evaluate() turns both into view_, and the drawing callback makes
 * a FixtureGridViz from its grid. That widget paints the geometry through FixtureGridPainter and
 * places the caption from the same room rectangle, so the two stay aligned.
 */
#include "screens/calculators/pages/lighting_design_screen.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "calculators/calculations/lighting_design.h"
#include "canvas/component_render/primitives.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/labeled_select.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr double kVizMaxWidth = 440;
constexpr double kSpaceSelectWidth = 220;
// The largest room picture, which leaves 24 units free on each side of the 440 by 240 design: (440
// - 392) / 2 and (240 - 192) / 2.
constexpr QSizeF kRoomSpan{392, 192};
// A fixed symbol size that does not follow the room's scale.
constexpr QSizeF kFixture{14, 8};

}  // namespace

// One scale serves both directions, so the room keeps its proportions. A room 10 long and 5 wide
// gets min(39.2, 38.4) = 38.4, which makes it 384 by 192 at (28, 24). Length and width are
// divisors and must be above zero.
QRectF FixtureGridPainter::room() const {
  const double s = std::min(kRoomSpan.width() / grid_.length, kRoomSpan.height() / grid_.width);
  const QSizeF size(grid_.length * s, grid_.width * s);
  return QRectF(
      QPointF((kDesign.width() - size.width()) / 2, (kDesign.height() - size.height()) / 2), size);
}

void FixtureGridPainter::paint(QPainter& p) const {
  using namespace tokens;
  namespace r = render;
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = room();
  r::rrect(p, kSlate800, box.x(), box.y(), box.width(), box.height(), 4, r::Color(kSlate500), 1.5);
  // Without places to draw, the empty room outline stays as the picture.
  if (!grid_.drawsPlaces()) return;
  const double stepX = box.width() / grid_.cols;
  const double stepY = box.height() / grid_.rows;
  for (int i = 0; i < grid_.rows; ++i) {
    for (int j = 0; j < grid_.cols; ++j) {
      // The half step centres a fixture in its cell, so the distance to the wall is half the
      // spacing. Four columns over 384 units give steps of 96 and centres 48, 144, 240 and 336
      // from the left wall.
      const double cx = box.left() + (j + 0.5) * stepX;
      const double cy = box.top() + (i + 0.5) * stepY;
      r::rrect(p, kStatusAmber, cx - kFixture.width() / 2, cy - kFixture.height() / 2,
               kFixture.width(), kFixture.height(), 2, r::Color(kWarnAmber), 1);
    }
  }
}

FixtureGridViz::FixtureGridViz(const FixtureGrid& grid, QWidget* parent)
    : ScaledDrawing(FixtureGridPainter::kDesign, parent) {
  setObjectName("fixture_grid_viz");
  setGrid(grid);
}

// The comparison needs the old painter, so it comes before the assignment. shouldRepaint() ignores
// the caption, which is why refresh() is called even when the geometry is unchanged.
void FixtureGridViz::setGrid(const FixtureGrid& grid) {
  grid_ = grid;
  FixtureGridPainter next(grid);
  const bool changed = next.shouldRepaint(painter_);
  painter_ = next;
  refresh(changed);
}

std::vector<DrawingLabel> FixtureGridViz::labels() const {
  // The room is in design units and needs the factor k, while width() and the height of the
  // already scaled font do not.
  const double k = scale();
  const QFont font = fonts::make({tokens::kFamilyInterface, 11, 400}, k);
  const QRectF room = painter_.room();
  // Centred under the room, its top 4 below it; the box spans the drawing so it never wraps.
  const QRectF box(0, (room.bottom() + 4) * k, width(), QFontMetricsF(font).height());
  return {{calcText(grid_.caption()), font, tokens::AppColors::slate2(), box,
           Qt::AlignHCenter | Qt::AlignTop}};
}

LightingDesignScreen::LightingDesignScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("lighting_design");
  runner_ = new CalcPageRunner([this]() -> const LightingView& { return evaluate(); });
  QVBoxLayout* inputs = runner_->inputs();

  auto* bar = new ChoiceBar;
  bar->add(runner_->indexChoice("Units", "units", calcTexts(LightingDesignState::kUnitLabels),
                                state_.units, [this](int i) { switchUnits(i); }));
  std::vector<LabeledSelect<int>::Item> spaces;
  // The item's value is its index in kSpaceTypes, the same number that state_.space holds.
  for (std::size_t i = 0; i < kSpaceTypes.size(); ++i) {
    spaces.push_back({static_cast<int>(i), calcText(kSpaceTypes[i].name)});
  }
  auto* space = bar->add(new LabeledSelect<int>(
      "Space type (target)", state_.space, std::move(spaces),
      runner_->onChoice(std::function<void(const int&)>([this](const int& i) { setSpace(i); }))));
  space->setObjectName("space");
  UiScale::bind(space, {.fixedWidth = kSpaceSelectWidth});
  runner_->bindState("space",
                     [this, space](const CalcInputState&) { space->setValue(state_.space); });
  inputs->addWidget(bar);

  // Both ends are included, and i picks the key, label and initial text alike, so a section's
  // fields must be neighbours in kLightingFields.
  const auto section = [&](const char* caption, int first, int last) {
    inputs->addWidget(new SectionLabel(caption));
    auto* grid = new FieldGrid(4);
    for (int i = first; i <= last; ++i) {
      grid->add(runner_->field(kLightingFields[i].key, calcText(lightingLabel(i, state_.units)),
                               kLightingFields[i].initial));
    }
    inputs->addWidget(grid);
  };
  section("Room", kLtL, kLtE);
  section("Factors & fixture", kLtCu, kLtShr);

  runner_->setDrawing([this]() -> QWidget* {
    if (!view_.grid) return nullptr;
    return new VizContainer(new FixtureGridViz(*view_.grid), kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

// Replaces whatever stands in the target field with the text for this space in the present units.
void LightingDesignScreen::setSpace(int index) {
  runner_->setText(kLightingFields[kLtE].key, calcText(spaceTargetText(index, state_.units)));
  state_.space = index;
}

// Gathers the whole set of texts before changing a field, so the conversion works on one
// consistent set in the old units. Fields that switchUnitTexts() does not return keep their text.
void LightingDesignScreen::switchUnits(int index) {
  LightingTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = runner_->textUtf8(kLightingFields[i].key);
  }
  for (const auto& [field, text] : switchUnitTexts(texts, state_.units, index)) {
    runner_->setText(kLightingFields[field].key, calcText(text));
  }
}

// Reads the fields afresh on each call, as state_ holds no copy of these texts, and keeps the
// result in view_ so the returned reference stays valid.
const LightingView& LightingDesignScreen::evaluate() {
  LightingTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = runner_->textUtf8(kLightingFields[i].key);
  }
  view_ = lightingDesignView(state_, texts);
  return view_;
}

}  // namespace korvane
