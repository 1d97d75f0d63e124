/*
 * Builds a calculator page from choices and number fields, and draws its result as a half-circle
 * dial above a line chart. Picks are stored in state_ by the controls' callbacks, while typed text
 * stays with the runner until evaluate() reads it by key. evaluate() turns both into view_, and
 * the drawing callback builds its widgets from view_.drawing. In each widget a small painter holds
 * the numbers and draws the picture in design units, while labels() supplies the text separately.
 * The curve's picture and labels both get their positions from vfdCurve(), so they must be given
 * the same values.
 */
#include "screens/calculators/pages/vfd_speed_screen.h"

#include <QPainter>
#include <QVBoxLayout>

#include "calculators/calc_format.h"
#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/half_arc.h"
#include "screens/calculators/widgets/calc_page_runner.h"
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

constexpr double kModeGap = 18;
constexpr double kVizGap = 10;
constexpr double kVizMaxWidth = 440;
constexpr double kArcWidth = 12;

QPointF at(DesignPoint p) { return {p.x, p.y}; }

// A one-line label centred in a box `width` wide whose left edge is at x and top at `top`, all
// in design units.
DrawingLabel boxedLabel(const ScaledDrawing& viz, const QString& text,
                        const tokens::TextStyle& style, QColor color, double x, double top,
                        double width) {
  // The font is made at the scaled size, so the height measured from it is already scaled and must
  // not be multiplied by k again. The other three sides are design units and do need the factor.
  const double k = viz.scale();
  QFont font = fonts::make(style, k);
  const QRectF box(x * k, top * k, width * k, QFontMetricsF(font).height());
  return {text, font, color, box, Qt::AlignHCenter | Qt::AlignTop};
}

// The curve's labels: centred ones in a 120-wide box about x, the top at y less the size.
DrawingLabel curveLabel(const ScaledDrawing& viz, const QString& text,
                        const tokens::TextStyle& style, QColor color, double x, double y) {
  // The offset of 60 is half the box width, which is what centres the text on x. A size 10 label
  // at x 200, y 134 gets a box from 140 to 260 with its top at 124.
  return boxedLabel(viz, text, style, color, x - 60, y - style.size, 120);
}

// Draws the dashes as separate solid lines, so dash and gap are lengths in the same units as the
// points. A Qt pen dash pattern is counted in pen widths and would change with the thickness of
// the line.
void dashed(QPainter& p, DesignPoint from, DesignPoint to, double dash, double gap) {
  for (const auto& [a, b] : dashSegments(from, to, dash, gap)) p.drawLine(at(a), at(b));
}

}  // namespace

void VfdDialPainter::paint(QPainter& p) const {
  using namespace tokens;
  p.setRenderHint(QPainter::Antialiasing);
  const VfdDial dial = vfdDial(speed_, fullScale_);
  QPen pen(color(kLine), kArcWidth, Qt::SolidLine, Qt::RoundCap);
  // A fraction of 1 draws the whole track. The value arc then reuses the same pen with another
  // colour, so it covers the track at exactly the same width.
  paintHalfArc(p, at(VfdDial::kCentre), VfdDial::kRadius, 1, pen);
  pen.setColor(color(kBrandBlue));
  paintHalfArc(p, at(VfdDial::kCentre), VfdDial::kRadius, dial.fraction, pen);
  p.setPen(QPen(color(kWarnAmber), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(at(VfdDial::kCentre), at(dial.needleTip));
  p.setPen(Qt::NoPen);
  p.setBrush(color(kWarnAmber));
  // The hub comes after the needle so that it covers the needle's round start. It is filled
  // without an outline, which keeps its radius at 5.
  p.drawEllipse(at(VfdDial::kCentre), 5, 5);
}

VfdDialViz::VfdDialViz(double speed, double fullScale, QWidget* parent)
    : ScaledDrawing(VfdDialPainter::kDesign, parent) {
  setObjectName("vfd_dial_viz");
  setValues(speed, fullScale);
}

// Updates the number used by labels() and the painter used for the picture together, before
// refresh() is told whether the picture changed. The comparison has to come before the assignment,
// since afterwards the painter would be compared with its own values. A NaN speed is unequal even
// to itself and so counts as changed.
void VfdDialViz::setValues(double speed, double fullScale) {
  speed_ = speed;
  VfdDialPainter next(speed, fullScale);
  const bool changed = next.shouldRepaint(painter_);
  painter_ = next;
  refresh(changed);
}

std::vector<DrawingLabel> VfdDialViz::labels() const {
  using namespace tokens;
  // Both boxes run from 90 to 210, which centres the text on 150, the middle of the 300-wide
  // design.
  return {
      boxedLabel(*this, calcText(fmtN(speed_, 0)), {kFamilyNumbers, 26, 700}, color(kInk), 90, 86,
                 120),
      boxedLabel(*this, "rpm", {kFamilyInterface, 12, 400}, color(kInkSecondary), 90, 120, 120)};
}

void VfdCurvePainter::paint(QPainter& p) const {
  using namespace tokens;
  p.setRenderHint(QPainter::Antialiasing);
  const VfdCurve c = vfdCurve(baseHz_, f_, fmax_);
  const QColor slate = AppColors::slate2();
  p.setPen(QPen(slate, 1.5));
  p.drawLine(QPointF(VfdCurve::kLeft, VfdCurve::kBottom),
             QPointF(VfdCurve::kRight, VfdCurve::kBottom));
  p.drawLine(QPointF(VfdCurve::kLeft, VfdCurve::kTop), QPointF(VfdCurve::kLeft, VfdCurve::kBottom));
  // The knee is where the sloping line reaches the top of the chart. The solid rise ends here, and
  // the dashed level line and the dashed drop to the axis both start here, so one point keeps all
  // three joined.
  const DesignPoint knee{c.baseX, VfdCurve::kTop};
  p.setPen(QPen(color(kBrandBlue), 3));
  p.drawLine(QPointF(VfdCurve::kLeft, VfdCurve::kBottom), at(knee));
  p.setPen(QPen(color(kSkyBlue), 3));
  dashed(p, knee, {VfdCurve::kRight, VfdCurve::kTop}, 6, 4);
  p.setPen(QPen(slate, 1));
  dashed(p, knee, {c.baseX, VfdCurve::kBottom}, 3, 3);
  p.setPen(QPen(color(kWarnAmber), 2));
  // The operating marker spans the full height of the chart whatever the value, while the dot
  // drawn last sits on it at pointY, above the other lines.
  dashed(p, {c.outX, VfdCurve::kTop}, {c.outX, VfdCurve::kBottom}, 4, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(color(kWarnAmber));
  p.drawEllipse(QPointF(c.outX, c.pointY), 4.5, 4.5);
}

VfdCurveViz::VfdCurveViz(double baseHz, double f, double fmax, QWidget* parent)
    : ScaledDrawing(VfdCurvePainter::kDesign, parent) {
  setObjectName("vfd_curve_viz");
  setValues(baseHz, f, fmax);
}

// Keeps the three numbers for labels() in step with the painter's copy. As in the dial, the change
// is worked out against the old painter before it is replaced.
void VfdCurveViz::setValues(double baseHz, double f, double fmax) {
  baseHz_ = baseHz;
  f_ = f;
  fmax_ = fmax;
  VfdCurvePainter next(baseHz, f, fmax);
  const bool changed = next.shouldRepaint(painter_);
  painter_ = next;
  refresh(changed);
}

std::vector<DrawingLabel> VfdCurveViz::labels() const {
  using namespace tokens;
  // Works out the geometry again from the stored values, so the labels follow the base and
  // operating positions that the painter draws.
  const VfdCurve c = vfdCurve(baseHz_, f_, fmax_);
  const QColor grey = color(kInkSecondary);
  const TextStyle small{kFamilyInterface, 10, 400};
  const TextStyle tiny{kFamilyInterface, 9, 400};
  return {
      curveLabel(*this, calcText("base " + fmtN(baseHz_, 0) + "Hz"), small, grey, c.baseX, 134),
      cornerLabel("V", small, color(kBrandBlue), 44, 28),
      curveLabel(*this, "const torque", tiny, grey, (c.baseX + VfdCurve::kLeft) / 2, 52),
      curveLabel(*this, "field weakening", tiny, grey, (c.baseX + VfdCurve::kRight) / 2, 28),
      curveLabel(*this, calcText(fmtN(f_, 0) + "Hz"), {kFamilyNumbers, 10, 700}, color(kWarnAmber),
                 c.outX, 134),
  };
}

VfdSpeedScreen::VfdSpeedScreen(const CalcMeta& meta, QWidget* parent) : CalcScreen(meta, parent) {
  // The runner must exist before the controls are built, because their callbacks and bindings are
  // made through it.
  runner_ = new CalcPageRunner([this]() -> const VfdView& { return evaluate(); });
  QVBoxLayout* inputs = runner_->inputs();

  QStringList modes;
  for (const char* m : VfdSpeedState::kModes) modes << calcText(m);
  auto* toggle = new SegmentedToggle(
      modes, state_.mode,
      runner_->onChoice(std::function<void(int)>([this](int mode) { state_.mode = mode; })));
  toggle->setObjectName("mode");
  // A tap or a pick only reports it: the toggle and the selects show the page's choices after
  // every edit.
  runner_->followIndex("mode", toggle, state_.mode);
  inputs->addWidget(toggle, 0, Qt::AlignLeft);
  inputs->addSpacing(kModeGap);

  auto* grid = new FieldGrid(3);
  std::vector<LabeledSelect<int>::Item> poles;
  for (int p : VfdSpeedState::kPoles) poles.push_back({p, QString::number(p)});
  auto* poleSelect = new LabeledSelect<int>("Poles", state_.poles, poles,
                                            runner_->onChoice(std::function<void(const int&)>(
                                                [this](const int& p) { state_.poles = p; })));
  poleSelect->setObjectName("poles");
  // Puts the stored pole count back into the select, so the control shows what state_ holds and
  // not merely what was tapped.
  runner_->bindState(
      "poles", [this, poleSelect](const CalcInputState&) { poleSelect->setValue(state_.poles); });
  grid->add(poleSelect);
  std::vector<LabeledSelect<int>::Item> bases;
  for (int b : VfdSpeedState::kBaseFrequencies) bases.push_back({b, QString::number(b)});
  auto* baseSelect = new LabeledSelect<int>("Base frequency (Hz)", state_.baseHz, bases,
                                            runner_->onChoice(std::function<void(const int&)>(
                                                [this](const int& b) { state_.baseHz = b; })));
  baseSelect->setObjectName("base_hz");
  runner_->bindState("base_hz", [this, baseSelect](const CalcInputState&) {
    baseSelect->setValue(state_.baseHz);
  });
  grid->add(baseSelect);
  for (const VfdField& f : {kVfdSlip, kVfdFout, kVfdNout, kVfdVolts, kVfdFmax}) {
    grid->add(runner_->field(f.key, f.label, f.initial));
  }
  inputs->addWidget(grid);

  // Gives no widget when the view has no drawing. Otherwise the numbers are passed by value into
  // the two widgets, which keep their own copies and do not depend on view_ being left unchanged.
  runner_->setDrawing([this]() -> QWidget* {
    if (!view_.drawing) return nullptr;
    const VfdDrawing& d = *view_.drawing;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VfdDialViz(d.speed, d.fullScale));
    layout->addWidget(new VfdCurveViz(d.baseHz, d.f, d.fmax));
    UiScale::bind(column, {.layoutSpacing = kVizGap});
    return new VizContainer(column, kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  // The first refresh comes last because evaluate() reads the five number fields by key, and they
  // have to be registered by then.
  runner_->refresh();
}

// The texts are matched to VfdTexts by position, so their order here must follow that type. The
// returned reference is to view_, whose contents are replaced by the next call.
const VfdView& VfdSpeedScreen::evaluate() {
  VfdTexts texts{runner_->textUtf8(kVfdSlip.key), runner_->textUtf8(kVfdFout.key),
                 runner_->textUtf8(kVfdNout.key), runner_->textUtf8(kVfdVolts.key),
                 runner_->textUtf8(kVfdFmax.key)};
  view_ = vfdSpeedView(state_, texts);
  return view_;
}

}  // namespace korvane
