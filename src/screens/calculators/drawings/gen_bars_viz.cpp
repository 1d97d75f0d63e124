/*
 * Draws four horizontal bars on a common scale, with a name before each and its value after it.
 * The painter owns the numbers: values() fixes their order, scaleMax() derives the scale from the
 * largest, and barEnd() turns one into an x position. Both paint() and labels() use barEnd(), so a
 * value's text follows the end of its bar.
 */
#include "screens/calculators/drawings/gen_bars_viz.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "calculators/calc_format.h"
#include "screens/calculators/calc_theme.h"
#include "ui/theme/fonts.h"

namespace korvane {

namespace {

// The order must match GenBarsPainter::values() and the cases of barColor(), since one index is
// used for all three.
constexpr const char* kBarLabels[] = {"Running", "+margin", "Step/start", "Genset"};

QColor barColor(int i) {
  using namespace tokens;
  switch (i) {
    case 0:
      return AppColors::slate2();
    case 1:
      return color(kSkyBlue);
    case 2:
      return color(kWarnAmber);
    default:
      return color(kOkGreen);
  }
}

}  // namespace

double GenBarsPainter::scaleMax() const {
  const auto v = values();
  // The tenth on top keeps the longest bar short of the full span and leaves room for its value.
  // With a largest value of 500 the scale is 550, and that bar ends at 90 + 500 / 550 × 320, about
  // 381.
  const double top = 1.1 * *std::max_element(v.begin(), v.end());
  // All zeros would otherwise make barEnd() divide by zero; a NaN maximum fails the test too and
  // gives 1.
  return top > 0 ? top : 1;
}

double GenBarsPainter::barEnd(int i) const {
  return kBarLeft + values().at(i) / scaleMax() * kBarSpan;
}

void GenBarsPainter::paint(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    const double width = barEnd(i) - kBarLeft;
    // Written as a negation so that a NaN width, for which every comparison is false, is skipped
    // as well as zero and negative ones.
    if (!(width > 0)) continue;  // a zero or undrawable bar
    p.setBrush(barColor(i));
    p.drawRoundedRect(QRectF(kBarLeft, kTop + kPitch * i, width, kBarHeight), 4, 4);
  }
}

bool GenBarsPainter::shouldRepaint(const GenBarsPainter& previous) const {
  const auto a = values();
  const auto b = previous.values();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return true;
  }
  return false;
}

GenBarsViz::GenBarsViz(GenBars bars, QWidget* parent)
    : ScaledDrawing(GenBarsPainter::kDesign, parent) {
  setObjectName("gen_bars_viz");
  setBars(bars);
}

void GenBarsViz::setBars(GenBars bars) {
  GenBarsPainter next(bars);
  const bool changed = next.shouldRepaint(painter_);
  painter_ = next;
  refresh(changed);
}

std::vector<DrawingLabel> GenBarsViz::labels() const {
  using namespace tokens;
  const double k = scale();
  const QFont labelFont = fonts::make({kFamilyInterface, 11, 400}, k);
  const QFont valueFont = fonts::make({kFamilyNumbers, 11, 700}, k);
  const double lineHeight = QFontMetricsF(labelFont).height();
  const auto values = painter_.values();
  std::vector<DrawingLabel> out;
  for (int i = 0; i < 4; ++i) {
    // The 4 units move the text down inside its 22-high bar; row 2 starts at 14 + 32 × 2 + 4 = 82.
    const double top = (GenBarsPainter::kTop + GenBarsPainter::kPitch * i + 4) * k;
    out.push_back({kBarLabels[i], labelFont, color(kInkSecondary),
                   QRectF(0, top, GenBarsPainter::kLabelRight * k, lineHeight),
                   Qt::AlignRight | Qt::AlignTop});
    // A bar that cannot be drawn puts its value at the bars' start.
    const double end = painter_.barEnd(i);
    const double x = (std::isfinite(end) ? end : GenBarsPainter::kBarLeft) + 6;
    const QString value = calcText(fmtN(values[i], 0));
    out.push_back(
        {value, valueFont, color(kInk),
         QRectF(x * k, top, QFontMetricsF(valueFont).horizontalAdvance(value), lineHeight),
         Qt::AlignLeft | Qt::AlignTop});
  }
  return out;
}

}  // namespace korvane
