/*
 * Measures a list of styled runs as one line and paints them left to right under a single
 * shrinking transform. The size hint, the fit factor and the painting rest on the same measurement
 * at the current UI scale, so new runs or a new scale must also announce new geometry.
 */
#include "screens/calculators/widgets/fit_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {

struct Metrics {
  double width = 0;
  double ascent = 0;
  double descent = 0;
  double largest = 0;  // the largest size, device pixels
};

// Widths add up, while ascent, descent and size each keep the largest value among the runs. With
// no runs everything stays zero.
Metrics measure(const std::vector<FitText::Run>& runs, double scale) {
  Metrics m;
  for (const FitText::Run& run : runs) {
    const QFontMetricsF fm(fonts::make(run.style, scale));
    m.width += fm.horizontalAdvance(run.text);
    m.ascent = std::max(m.ascent, fm.ascent());
    m.descent = std::max(m.descent, fm.descent());
    m.largest = std::max(m.largest, run.style.size * scale);
  }
  return m;
}

}  // namespace

FitText::FitText(std::vector<Run> runs, double lineHeight, QWidget* parent)
    : QWidget(parent), runs_(std::move(runs)), lineHeight_(lineHeight) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FitText::setRuns(std::vector<Run> runs) {
  runs_ = std::move(runs);
  updateGeometry();
  update();
}

QString FitText::text() const {
  QString out;
  for (const Run& run : runs_) out += run.text;
  return out;
}

double FitText::naturalWidth() const { return measure(runs_, UiScale::of(this)).width; }

double FitText::fitScale() const {
  const double natural = naturalWidth();
  // Text 200 wide in a widget 150 wide is drawn at 0.75; text that fits is not enlarged.
  return natural > width() && natural > 0 ? width() / natural : 1.0;
}

QSize FitText::sizeHint() const {
  const Metrics m = measure(runs_, UiScale::of(this));
  const double height = lineHeight_ > 0 ? std::max(m.largest * lineHeight_, m.ascent + m.descent)
                                        : m.ascent + m.descent;
  return {int(std::ceil(m.width)), int(std::ceil(height))};
}

// The zero minimum width lets a layout make the line narrower than its text, which fitScale then
// absorbs.
QSize FitText::minimumSizeHint() const { return {0, sizeHint().height()}; }

bool FitText::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void FitText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double scale = UiScale::of(this);
  const Metrics m = measure(runs_, scale);
  const double fit = fitScale();
  // The baseline sits where the full-size text would have it, so a shrunk line stays bottom-
  // aligned with its neighbours.
  const double baseline = (height() + m.ascent - m.descent) / 2;
  // The origin moves to the baseline before scaling, so shrinking leaves the baseline where it is.
  p.translate(0, baseline);
  p.scale(fit, fit);
  double x = 0;
  for (const Run& run : runs_) {
    const QFont font = fonts::make(run.style, scale);
    p.setFont(font);
    p.setPen(run.color);
    p.drawText(QPointF(x, 0), run.text);
    // Advances are full-size widths, because the painter's scale already shrinks the positions.
    x += QFontMetricsF(font).horizontalAdvance(run.text);
  }
}

}  // namespace korvane
