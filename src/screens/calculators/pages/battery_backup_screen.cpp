/*
 * Builds a calculator page around a runner: a choice bar, a grid of text fields and a gauge shown
 * when there is a result. The runner is given evaluate(), which gathers the field texts and state_
 * into a new view_; the drawing callback then reads view_. Choices change state_, while the texts
 * stay in the runner under their keys. The fields must therefore be bound under the keys that
 * evaluate() asks for before the refresh that ends the constructor.
 */
#include "screens/calculators/pages/battery_backup_screen.h"

#include <QPainter>
#include <QVBoxLayout>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/drawings/half_arc.h"
#include "screens/calculators/widgets/calc_input.h"
#include "screens/calculators/widgets/calc_page_runner.h"
#include "screens/calculators/widgets/calc_pattern.h"
#include "screens/calculators/widgets/calc_scaffold.h"
#include "screens/calculators/widgets/combo_field.h"
#include "screens/calculators/widgets/field_grid.h"
#include "screens/calculators/widgets/segmented_toggle.h"
#include "screens/calculators/widgets/viz_container.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"

namespace korvane {

namespace {

constexpr QPointF kGaugeCentre{150, 140};
constexpr double kGaugeRadius = 96;
constexpr double kGaugeStroke = 13;
constexpr double kChoiceGap = 8;
constexpr double kVizMaxWidth = 300;

}  // namespace

void GaugePainter::paint(QPainter& p) const {
  using namespace tokens;
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(color(kLine), kGaugeStroke, Qt::SolidLine, Qt::RoundCap);
  // The whole half-arc is the track; the second pass reuses the pen width, centre and radius, so
  // it covers the track exactly along the runtime's share.
  paintHalfArc(p, kGaugeCentre, kGaugeRadius, 1, pen);
  pen.setColor(color(kBrandBlue));
  paintHalfArc(p, kGaugeCentre, kGaugeRadius, runtimeGaugeFraction(hours_), pen);
}

RuntimeGaugeViz::RuntimeGaugeViz(double hours, const QString& text, QWidget* parent)
    : ScaledDrawing(GaugePainter::kDesign, parent) {
  setObjectName("runtime_gauge_viz");
  setValues(hours, text);
}

void RuntimeGaugeViz::setValues(double hours, const QString& text) {
  // Stored before refresh, which calls labels() and reads it.
  text_ = text;
  GaugePainter next(hours, text);
  const bool changed = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  refresh(changed);
}

std::vector<DrawingLabel> RuntimeGaugeViz::labels() const {
  using namespace tokens;
  const double k = scale();
  const auto centred = [&](const QString& text, const TextStyle& style, QColor c, double top) {
    QFont font = fonts::make(style, k);
    // The box takes the full widget width, which centres the text on the widget, and `top` is the
    // box's real top edge, not a baseline less the font size as in boxLabel.
    const QRectF box(0, top * k, width(), QFontMetricsF(font).height());
    return DrawingLabel{text, font, c, box, Qt::AlignHCenter | Qt::AlignTop};
  };
  return {centred(text_, {kFamilyNumbers, 22, 700}, color(kInk), 96),
          centred("runtime (0–8 h scale)", {kFamilyInterface, 11, 400}, color(kInkSecondary), 126)};
}

BatteryBackupScreen::BatteryBackupScreen(const CalcMeta& meta, QWidget* parent)
    : CalcScreen(meta, parent) {
  // The callback reads runner_, so it can do its work only once this assignment is done.
  runner_ = new CalcPageRunner([this]() -> const BatteryView& { return evaluate(); });
  QVBoxLayout* inputs = runner_->inputs();

  QStringList chemLabels;
  for (const char* c : BatteryBackupState::kChemLabels) chemLabels << calcText(c);
  auto* bar = new ChoiceBar;
  auto* group =
      bar->add(new ChoiceGroup("Chemistry", chemLabels, state_.chem,
                               runner_->onChoice(std::function<void(int)>([this](int chem) {
                                 // A new chemistry also overwrites the k, dod and eff fields with
                                 // its own texts, replacing anything typed there; the other fields
                                 // keep theirs.
                                 state_.chem = chem;
                                 const ChemTexts t = chemTexts(chem);
                                 runner_->setText("k", QString::fromStdString(t.k));
                                 runner_->setText("dod", QString::fromStdString(t.dod));
                                 runner_->setText("eff", QString::fromStdString(t.eff));
                               }))));
  group->toggle()->setObjectName("chem");
  // A tap only reports the pick: the toggle shows the page's choice after every edit.
  runner_->followIndex("chem", group->toggle(), state_.chem);
  inputs->addWidget(bar);
  inputs->addSpacing(kChoiceGap);

  auto* grid = new FieldGrid(3);
  std::vector<ComboField<QString>::Item> units;
  for (const char* u : BatteryBackupState::kUnits) units.push_back({u, u});
  // The first field is built by hand because it carries the unit select; the loop below makes the
  // rest and so starts at 1.
  const BatteryField& loadField = kBatteryFields[0];
  auto* load = new ComboField<QString>(
      loadField.label, loadField.initial, {}, QString::fromStdString(state_.unit), units,
      runner_->onChoice(std::function<void(const QString&)>(
          [this](const QString& unit) { state_.unit = unit.toStdString(); })));
  load->setObjectName(loadField.key);
  // The invalid state is passed to the whole combo field, not just to the input inside it.
  runner_->bindText(loadField.key, load->input(),
                    [load](const CalcInputState& s) { load->setInvalid(s.invalid); });
  // Likewise the unit select shows the page's unit.
  runner_->bindState("unit", [this, load](const CalcInputState&) {
    load->setUnit(QString::fromStdString(state_.unit));
  });
  grid->add(load);
  for (std::size_t i = 1; i < std::size(kBatteryFields); ++i) {
    const BatteryField& f = kBatteryFields[i];
    grid->add(runner_->field(f.key, f.label, f.initial));
  }
  inputs->addWidget(grid);

  runner_->setDrawing([this]() -> QWidget* {
    // Depends on evaluate() having filled view_. Without results there is no gauge; otherwise each
    // call builds a new widget rather than updating the last one.
    if (!view_.results) return nullptr;
    return new VizContainer(new RuntimeGaugeViz(view_.gaugeHours, calcText(view_.gaugeText)),
                            kVizMaxWidth);
  });
  CalcScaffold::frame(this, runner_);
  runner_->refresh();
}

const BatteryView& BatteryBackupScreen::evaluate() {
  const auto t = [this](const char* key) { return runner_->textUtf8(key); };
  // Filled by position, so the order here must match that of BatteryTexts.
  BatteryTexts texts{t("load"), t("pf"),  t("Ah"), t("Vdc"), t("strings"),
                     t("dod"),  t("eff"), t("k"),  t("H")};
  view_ = batteryBackupView(state_, texts);
  // The reference is to a member that the next call overwrites.
  return view_;
}

}  // namespace korvane
