/*
 * Builds the UPS sizing form and draws its load bar. evaluate() turns the field texts and state_
 * into view_, and when that holds a load percentage the drawing callback creates an UpsLoadViz for
 * it. The bar is split in two: UpsLoadPainter draws the track, fill and mark in design units,
 * while UpsLoadViz supplies the texts at the current scale. Both colour the load through
 * upsLoadColor(), so bar and caption agree.
 */
#include "screens/calculators/pages/ups_sizing_screen.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "calculators/calc_format.h"
#include "canvas/component_render/primitives.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr double kVizMaxWidth = 460;
// In design units the track runs from x = 20 to 440 and from y = 40 to 74.
constexpr QRectF kTrack{20, 40, 420, 34};
constexpr double kRadius = 8;
// Comes to 20 + 336 = 356 and must follow kTrack, whose left edge and width are repeated here.
constexpr double kMarkX = 20 + 420 * 0.8;  // the 80 % mark, whatever the target

}  // namespace

QColor upsLoadColor(double loadPct) {
  using namespace tokens;
  switch (upsLoadLevel(loadPct)) {
    case UpsLoadLevel::over:
      return color(kErrorRed);
    case UpsLoadLevel::high:
      return color(kWarnAmber);
    case UpsLoadLevel::ok:
      // The ok level leaves the switch for the green return below. With no default branch, the
      // compiler can warn when a level is added but not handled.
      break;
  }
  return color(kOkGreen);
}

// Later steps cover earlier ones: the track, its outline, the coloured fill, then the dashed mark,
// which so stays visible on a bar filled past 80 %.
void UpsLoadPainter::paint(QPainter& p) const {
  using namespace tokens;
  namespace r = render;
  p.setRenderHint(QPainter::Antialiasing);
  r::drawRRect(p, kTrack, kRadius, r::fill(AppColors::borderSoft()));
  QPen hairline(color(kLine), 0);  // one device pixel at any scale
  p.setPen(hairline);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(kTrack, kRadius, kRadius);
  // NaN is caught first because clamp would pass it through. The width is limited but the colour
  // is not: 50 gives a fill of 210 units, while 130 fills all 420 and is still coloured by the
  // level of 130.
  const double share = std::isnan(loadPct_) ? 0 : std::clamp(loadPct_, 0.0, 100.0) / 100;
  if (share > 0) {
    QRectF fill = kTrack;
    fill.setWidth(kTrack.width() * share);
    r::drawRRect(p, fill, kRadius, r::fill(upsLoadColor(loadPct_)));
  }
  // The mark runs from y = 34 to 80, which is 6 units beyond the track at the top and at the
  // bottom.
  r::dline(p, QPointF(kMarkX, 34), QPointF(kMarkX, 80), r::stroke(color(kInkSecondary), 1.5),
           {3, 3});
}

UpsLoadViz::UpsLoadViz(double loadPct, QWidget* parent)
    : ScaledDrawing(UpsLoadPainter::kDesign, parent) {
  setObjectName("ups_load_viz");
  setLoad(loadPct);
}

// The new painter is compared with the old one before replacing it; after the assignment there
// would be no difference left to report. The load is also kept on its own for labels().
void UpsLoadViz::setLoad(double loadPct) {
  loadPct_ = loadPct;
  UpsLoadPainter next(loadPct);
  const bool changed = next.shouldRepaint(painter_);
  painter_ = next;
  refresh(changed);
}

std::vector<DrawingLabel> UpsLoadViz::labels() const {
  using namespace tokens;
  const double k = scale();
  // Centred on x with its top at `top`; the box spans the drawing so the text never wraps.
  const auto centred = [this, k](const QString& text, const TextStyle& style, QColor c, double x,
                                 double top) {
    QFont font = fonts::make(style, k);
    const double w = width();
    // The box is as wide as the widget but centred on x, so it may reach past an edge: at scale 1
    // and a width of 460, x = 356 gives a box from 126 to 586, with the text still centred on 356.
    const QRectF box(x * k - w / 2, top * k, w, QFontMetricsF(font).height());
    return DrawingLabel{text, font, c, box, Qt::AlignHCenter | Qt::AlignTop};
  };
  return {centred("80%", {kFamilyInterface, 10, 400}, color(kInkSecondary), kMarkX, 18),
          centred(calcText("UPS loaded " + fmtN(loadPct_, 0) + "%"), {kFamilyNumbers, 13, 700},
                  upsLoadColor(loadPct_), 230, 84)};
}

UpsSizingScreen::UpsSizingScreen(const CalcMeta& meta, QWidget* parent) : CalcScreen(meta, parent) {
  setObjectName("ups_sizing");
  runner_ = new CalcPageRunner([this]() -> const UpsView& { return evaluate(); });
  QVBoxLayout* inputs = runner_->inputs();

  auto* bar = new ChoiceBar;
  bar->add(runner_->indexChoice("Redundancy", "redundancy",
                                calcTexts(UpsSizingState::kRedundancyLabels), state_.redundancy));
  bar->add(runner_->indexChoice("UPS output PF", "output_pf",
                                calcTexts(UpsSizingState::kOutputPfLabels), state_.outputPf));
  inputs->addWidget(bar);
  inputs->addWidget(pageGap(8));

  auto* grid = new FieldGrid(3);
  std::vector<ComboField<QString>::Item> units;
  for (const char* u : UpsSizingState::kUnits) units.push_back({u, u});
  const UpsField& loadField = kUpsFields[0];
  // The first field is built by hand for its unit select, and the loop below adds the remaining
  // ones from index 1.
  auto* load = new ComboField<QString>(
      loadField.label, loadField.initial, {}, calcText(state_.unit), units,
      runner_->onChoice(std::function<void(const QString&)>(
          [this](const QString& unit) { state_.unit = unit.toStdString(); })));
  load->setObjectName(loadField.key);
  runner_->bindText(loadField.key, load->input(), [this, load](const CalcInputState& s) {
    load->setInvalid(s.invalid);
    load->setUnit(calcText(state_.unit));
  });
  grid->add(load);
  for (std::size_t i = 1; i < std::size(kUpsFields); ++i) {
    const UpsField& f = kUpsFields[i];
    grid->add(runner_->field(f.key, f.label, f.initial));
  }
  inputs->addWidget(grid);

  runner_->setDrawing([this]() -> QWidget* {
    // Without a load percentage there is no bar at all, rather than an empty one.
    if (!view_.loadPct) return nullptr;
    return new VizContainer(new UpsLoadViz(*view_.loadPct), kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

// The keys are written out here while the fields are created from kUpsFields, so a key changed in
// that table must change here too. The order of the list is the order upsSizingView() takes them
// in.
const UpsView& UpsSizingScreen::evaluate() {
  const auto t = [this](const char* key) { return runner_->textUtf8(key); };
  view_ =
      upsSizingView(state_, {t("load"), t("pf"), t("qty"), t("growth"), t("util"), t("module")});
  return view_;
}

}  // namespace korvane
