/*
 * Lays out the power-factor inputs and draws the power triangle before and after correction.
 * Choices are stored in state_, while the four typed texts stay in the runner's fields and go to
 * the calculation together in evaluate(). The resulting view_ supplies the triangle, which
 * PfTriangleViz splits in two: PfTrianglePainter draws the lines from three lengths, and labels()
 * places the texts with offsets that match those lines.
 */
#include "screens/calculators/pages/pf_correction_screen.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include "canvas/component_render/primitives.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/pages/page_gap.h"
#include "screens/calculators/widgets/calc_input.h"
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

constexpr double kVizMaxWidth = 460;
constexpr double kModeSelectWidth = 260;
constexpr double kConnectionSegment = 190;
constexpr double kLabelBox = 90;

}  // namespace

// Screen y grows downwards, so the reactive lengths are subtracted from the base line. With pLen_
// 300, q1Len_ 120 and q2Len_ 60, and the origin at (60, 200), the corner is (360, 200) and the two
// tops are (360, 80) and (360, 140).
void PfTrianglePainter::paint(QPainter& p) const {
  using namespace tokens;
  namespace r = render;
  constexpr double x0 = PfTriangleDrawing::kOriginX;
  constexpr double y0 = PfTriangleDrawing::kOriginY;
  const double x1 = x0 + pLen_;
  const QPointF origin(x0, y0);
  const QPointF corner(x1, y0);
  const QPointF top1(x1, y0 - q1Len_);
  const QPointF top2(x1, y0 - q2Len_);
  const r::Paint blue = r::stroke(kBrandBlue, 3);
  const r::Paint before = r::stroke(AppColors::slate2(), 2);
  p.setRenderHint(QPainter::Antialiasing);
  r::drawLine(p, origin, corner, blue);
  r::dline(p, corner, top1, before, {4, 3});
  r::dline(p, origin, top1, before, {4, 3});
  // This side runs along the dashed one, so it is drawn later to cover the part they share.
  r::drawLine(p, corner, top2, r::stroke(kWarnAmber, 3));
  r::drawLine(p, origin, top2, blue);
  // The bank's line spans the difference between the two reactive lengths, 26 units right of the
  // triangle. In the example above it runs from y 140 to 80 at x 386.
  r::drawLine(p, QPointF(x1 + 26, y0 - q2Len_), QPointF(x1 + 26, y0 - q1Len_),
              r::stroke(kOkGreen, 2.5));
}

PfTriangleViz::PfTriangleViz(const PfTriangleDrawing& drawing, QWidget* parent)
    : ScaledDrawing(PfTrianglePainter::kDesign, parent) {
  setObjectName("pf_triangle_viz");
  setDrawing(drawing);
}

// The painter gets the three lengths, and drawing_ is kept for the label texts. Those can change
// while the lengths stay the same, so refresh() is called in both cases and told whether the lines
// differ.
void PfTriangleViz::setDrawing(const PfTriangleDrawing& drawing) {
  drawing_ = drawing;
  PfTrianglePainter next(drawing.pLen, drawing.q1Len, drawing.q2Len);
  const bool changed = next.shouldRepaint(painter_);
  painter_ = next;
  refresh(changed);
}

std::vector<DrawingLabel> PfTriangleViz::labels() const {
  using namespace tokens;
  const double k = scale();
  const PfTriangleDrawing& d = drawing_;
  constexpr double y0 = PfTriangleDrawing::kOriginY;
  // A label's box starts at x (or is centred on it) with its top one font size above y.
  const auto label = [k](const std::string& text, const TextStyle& style, QColor c, double x,
                         double y, double boxWidth = kLabelBox, bool centred = false) {
    // The font is made at scale k, so its height is used as it is, while the box's position and
    // width still need the factor.
    QFont font = fonts::make(style, k);
    const double left = centred ? x - boxWidth / 2 : x;
    const QRectF box(left * k, (y - style.size) * k, boxWidth * k, QFontMetricsF(font).height());
    const int flags = (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
    return DrawingLabel{calcText(text), font, c, box, flags};
  };
  // The x offsets include the origin's 60: pLen + 68 is 8 units right of the upright side, and
  // pLen + 92 is 6 units right of the bank's line. The bank label sits halfway between the tops;
  // lengths of 120 and 60 give y = 200 - 90 + 4 = 114.
  return {
      label(d.pLabel, {kFamilyNumbers, 12, 400}, color(kBrandBlue), d.pLen / 2 + 60, 220, 120,
            true),
      label(d.s1Label, {kFamilyInterface, 11, 400}, color(kInkSecondary), d.pLen + 68,
            y0 - d.q1Len + 4),
      label(d.s2Label, {kFamilyInterface, 11, 700}, color(kBrandBlue), d.pLen + 68,
            y0 - d.q2Len + 4),
      label(d.qcLabel, {kFamilyNumbers, 12, 700}, color(kOkGreen), d.pLen + 92,
            y0 - (d.q1Len + d.q2Len) / 2 + 4),
  };
}

PfCorrectionScreen::PfCorrectionScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  setObjectName("pf_correction");
  runner_ = new CalcPageRunner([this]() -> const PfView& { return evaluate(); });
  QVBoxLayout* inputs = runner_->inputs();

  auto* bar = new ChoiceBar;
  bar->add(runner_->indexChoice("System", "system", calcTexts(PfCorrectionState::kSystemLabels),
                                state_.system));
  auto* connection = bar->add(runner_->indexChoice("Capacitor connection", "connection_toggle",
                                                   calcTexts(PfCorrectionState::kConnectionLabels),
                                                   state_.connection, {}, kConnectionSegment));
  connection->setObjectName(kPfConnection);
  // Hiding the choice leaves state_.connection as it was, so the earlier pick is still there when
  // it is shown again.
  runner_->bindState(kPfConnection,
                     [connection](const CalcInputState& s) { connection->setVisible(s.shown); });
  std::vector<LabeledSelect<QString>::Item> modes;
  for (const PfMode& m : pfModes) modes.push_back({calcText(m.id), calcText(m.label)});
  auto* mode =
      bar->add(new LabeledSelect<QString>("Known values", calcText(state_.mode), std::move(modes),
                                          runner_->onChoice(std::function<void(const QString&)>(
                                              [this](const QString& key) { onMode(key); }))));
  mode->setObjectName("mode");
  UiScale::bind(mode, {.fixedWidth = kModeSelectWidth});
  // The select takes its value from state_ and not from the passed input state, so the stored mode
  // decides what is shown.
  runner_->bindState(
      "mode", [this, mode](const CalcInputState&) { mode->setValue(calcText(state_.mode)); });
  inputs->addWidget(bar);
  inputs->addWidget(pageGap(8));

  // The first two labels depend on the starting mode, but the starting texts come from PfTexts and
  // not from that mode's own defaults.
  const PfTexts initial;
  const PfMode& m = pfMode(state_.mode);
  auto* grid = new FieldGrid(3);
  grid->add(runner_->field(kPfA, calcText(m.aLabel), calcText(initial.a)));
  grid->add(runner_->field(kPfB, calcText(m.bLabel), calcText(initial.b)));
  grid->add(runner_->field(kPfTarget, "Target PF (cosφ₂)", calcText(initial.target)));
  grid->add(runner_->field(kPfVoltage, "Voltage (V, L-L)", calcText(initial.voltage)));
  // target points at a member of state_, so the callbacks can keep the pointer after this lambda
  // returns. The choice writes through it, and the binding reads it back into the select.
  const auto select = [this, grid](const char* key, const QString& label, std::string* target,
                                   std::vector<LabeledSelect<QString>::Item> items) {
    auto* s = grid->add(new LabeledSelect<QString>(
        label, calcText(*target), std::move(items),
        runner_->onChoice(std::function<void(const QString&)>(
            [target](const QString& value) { *target = value.toStdString(); }))));
    s->setObjectName(key);
    runner_->bindState(key, [s, target](const CalcInputState&) { s->setValue(calcText(*target)); });
  };
  // The first text of a pair is stored in state_ and the second is shown, so "4 stages" is kept as
  // "4".
  select("frequency", "Frequency (Hz)", &state_.frequency, {{"50", "50"}, {"60", "60"}});
  select("steps", "Bank steps", &state_.steps,
         {{"1", "1 (fixed)"}, {"4", "4 stages"}, {"6", "6 stages"}});
  inputs->addWidget(grid);

  runner_->setDrawing([this]() -> QWidget* {
    if (!view_.triangle) return nullptr;
    return new VizContainer(new PfTriangleViz(*view_.triangle), kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

// The two fields change meaning with the mode, so texts typed for the earlier one are replaced.
// Target and voltage mean the same in each mode and are left alone.
void PfCorrectionScreen::onMode(const QString& key) {
  state_.mode = key.toStdString();
  const PfMode& m = pfMode(state_.mode);
  runner_->setText(kPfA, calcText(m.aDefault));
  runner_->setText(kPfB, calcText(m.bDefault));
}

// The texts are passed by position, so their order must stay A, B, target, voltage. The result
// goes to view_ first, as the caller gets a reference.
const PfView& PfCorrectionScreen::evaluate() {
  const auto t = [this](const char* key) { return runner_->textUtf8(key); };
  view_ = pfCorrectionView(state_, {t(kPfA), t(kPfB), t(kPfTarget), t(kPfVoltage)});
  return view_;
}

}  // namespace korvane
