/*
 * Puts a label and a value beside an optional column of side notes and paints a toned box behind
 * them. The tone is fixed at construction and decides the value's colour, the gradient and the
 * border. Each resize or scale event goes through fitSide(), which caps the side column so that
 * the texts keep part of the row.
 */
#include "screens/calculators/widgets/result_headline.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "screens/calculators/calc_theme.h"
#include "screens/calculators/widgets/fit_text.h"
#include "ui/kit/shell_utils.h"
#include "ui/kit/ui_scale.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

constexpr tokens::TextStyle kLabelStyle{tokens::kFamilyInterface, 12, 700, 0.72};
constexpr double kValueLineHeight = 1.05;

}  // namespace

ResultHeadline::ResultHeadline(const QString& label, const QString& value,
                               std::optional<double> valueSize, CalcTone tone,
                               std::vector<QWidget*> side, QWidget* parent)
    : QWidget(parent), tone_(tone) {
  setObjectName("result_headline");
  tokens::TextStyle valueStyle{tokens::kFamilyNumbers, valueSize.value_or(kDefaultValueSize), 700};
  label_ = new FitText({{upperWords(label), kLabelStyle, tokens::color(tokens::kInkSecondary)}}, 0,
                       this);
  label_->setObjectName("headline_label");
  // valueColor() reads tone_, which the initialiser list has already set.
  value_ = new FitText({{value, valueStyle, valueColor()}}, kValueLineHeight, this);
  value_->setObjectName("headline_value");

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(2);
  texts->addWidget(label_);
  texts->addWidget(value_);

  auto* row = new QHBoxLayout(this);
  row->addLayout(texts, 1);
  // Without notes side_ stays null and the texts have the whole row; fitSide() relies on that
  // null.
  if (!side.empty()) {
    side_ = new QWidget(this);
    side_->setObjectName("headline_side");
    auto* column = new QVBoxLayout(side_);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : side) column->addWidget(w, 0, Qt::AlignRight);
    row->addWidget(side_, 0, Qt::AlignVCenter);
  }
  UiScale::bind(this, {.layoutMargins = kPadding, .layoutSpacing = kSideGap});
}

// Works in logical pixels and reserves 40 % of the width for the texts, at most 120. For 400 it
// gives 400 - 14 - 120 = 266, for 200 it gives 200 - 14 - 80 = 106, and for 20 the result of -2
// becomes 0. The inner max keeps the upper bound from dropping below 0, which std::clamp does not
// allow.
double ResultHeadline::sideMaxWidth(double innerWidth) {
  const double reserved = std::clamp(0.4 * innerWidth, 0.0, 120.0);
  return std::clamp(innerWidth - kSideGap - reserved, 0.0, std::max(0.0, innerWidth));
}

// A warning tints only the box: its value keeps the same blue as the neutral tone.
QColor ResultHeadline::valueColor() const {
  switch (tone_) {
    case CalcTone::ok:
      return tokens::color(tokens::kOkGreen);
    case CalcTone::error:
      return tokens::color(tokens::kErrorRed);
    case CalcTone::none:
    case CalcTone::warn:
      break;
  }
  return tokens::color(tokens::kBrandBlue);
}

std::pair<QColor, QColor> ResultHeadline::gradient() const {
  if (tone_ == CalcTone::none) {
    const QColor pale = tokens::color(tokens::kPaleBlue);
    return {pale, mixColors(pale, tokens::color(tokens::kSkyBlue), 0.22)};
  }
  const QColor c = toneColor(tone_);
  return {mixColors(c, QColor(Qt::white), 0.90), mixColors(c, QColor(Qt::white), 0.82)};
}

QColor ResultHeadline::borderColor() const {
  if (tone_ == CalcTone::none) return tokens::withOpacity(tokens::kSkyBlue, 0.35);
  return mixColors(toneColor(tone_), QColor(Qt::white), 0.55);
}

void ResultHeadline::fitSide() {
  if (!side_) return;
  const double s = UiScale::of(this);
  const double inner = (width() - (kPadding.left() + kPadding.right()) * s) / s;
  side_->setMaximumWidth(int(sideMaxWidth(inner) * s));
}

bool ResultHeadline::event(QEvent* event) {
  // A new scale changes the padding and the cap even when the width stays the same, so a resize
  // alone is not enough.
  if (isScaleEvent(event)) fitSide();
  return QWidget::event(event);
}

void ResultHeadline::resizeEvent(QResizeEvent*) { fitSide(); }

void ResultHeadline::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  const auto [from, to] = gradient();
  QLinearGradient fill(rect().topLeft(), rect().bottomRight());
  fill.setColorAt(0, from);
  fill.setColorAt(1, to);
  paintOutlinedBox(p, rect(), kRadius * s, s, borderColor(), fill);
}

}  // namespace korvane
