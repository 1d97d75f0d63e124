/*
 * Draws a small rounded text badge that sizes itself to its text and the UI scale. A changed text
 * or state, or a scale event, makes the layout ask for the size again, and painting then reads the
 * stored values. Measuring and painting share one font function, so the box fits the drawn text.
 */
#include "workspace/props_panel/ptag.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <utility>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

Ptag::Colors Ptag::colorsOf(const QString& state) {
  if (state == u"on") return {0xFF16A34A, 0xFFF0FDF4, 0xFFBBF7D0};
  if (state == u"trip") return {tokens::kDanger, tokens::kDangerFill, 0xFFFECACA};
  return {tokens::kMutedText, tokens::kSlate50, tokens::kRule};
}

Ptag::Ptag(QString text, QString state, double textScale, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), state_(std::move(state)), textScale_(textScale) {
  setObjectName("ptag");
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An unchanged pair returns early, so repeated calls cost no relayout or repaint.
void Ptag::set(QString text, QString state) {
  if (text == text_ && state == state_) return;
  text_ = std::move(text);
  state_ = std::move(state);
  updateGeometry();
  update();
}

QFont Ptag::textFont() const {
  return fonts::make(tokens::kFamilyInterface, kFontPx * textScale_, 600, UiScale::of(this));
}

QSize Ptag::sizeHint() const {
  // Rounded up so the text is not cut: an advance of 20.3 plus 14 of padding gives a width of 35.
  const QFontMetricsF m(textFont());
  return {int(std::ceil(m.horizontalAdvance(text_) + UiScale::pxF(this, 2 * kPadX))),
          int(std::ceil(m.height() + UiScale::pxF(this, 2 * kPadY)))};
}

bool Ptag::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void Ptag::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Colors c = colorsOf(state_);
  const double line = UiScale::pxF(this, 1);
  const double r = UiScale::pxF(this, kRadius);
  p.setPen(QPen(tokens::color(c.border), line));
  p.setBrush(tokens::color(c.fill));
  // The pen is centred on the outline, so the rectangle shrinks by half a line on each side;
  // otherwise the border's outer half would be clipped.
  p.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), r, r);
  p.setFont(textFont());
  p.setPen(tokens::color(c.text));
  p.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace korvane
