/*
 * Paints one label and value line and fades a hover background behind it. A new reading comes in
 * through setValue and the pointer through event and setHovered; both change the stored state and
 * ask for a repaint, and paintEvent draws from that state. Fonts are made afresh from the current
 * UiScale wherever they are needed, so the size hints and the painting measure text alike, and a
 * scale change needs no cached font to be dropped.
 */
#include "workspace/sim_row.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/kit/animation.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

SimRow::SimRow(QString label, QString value, SimRowV severity, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), value_(std::move(value)), severity_(severity) {
  setObjectName("sim_row");
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SimRow::setValue(QString value, SimRowV severity) {
  if (value == value_ && severity == severity_) return;
  // Despite the name this is true for a shorter text as well. "9.8A" to "9.9A" only repaints,
  // while "9.9A" to "10.1A" also asks the layout for a new size; the height does not depend on the
  // value.
  const bool wider = value.size() != value_.size();
  value_ = std::move(value);
  severity_ = severity;
  if (wider) updateGeometry();
  update();
}

// SimFaultRow takes its text colour from here too, so a change also recolours the fault messages.
QRgb SimRow::severityColor(SimRowV severity) {
  switch (severity) {
    case SimRowV::ok:
      return 0xFF22C55E;
    case SimRowV::warn:
      return 0xFFF59E0B;
    case SimRowV::err:
      return 0xFFEF4444;
  }
  // Reached only by a value outside the enumerators, which is shown as ok.
  return 0xFF22C55E;
}

QFont SimRow::labelFont() const {
  return fonts::make(tokens::kFamilyNumbers, kLabelPx, 400, UiScale::of(this));
}

QFont SimRow::valueFont() const {
  return fonts::make(tokens::kFamilyNumbers, kValuePx, 600, UiScale::of(this));
}

// The width leaves out both texts, so a narrow parent can squeeze the row and the label is then
// elided. The height takes the taller of the two fonts, plus the scaled padding and one unscaled
// pixel for the rule.
QSize SimRow::minimumSizeHint() const {
  const double line =
      std::max(QFontMetricsF(labelFont()).height(), QFontMetricsF(valueFont()).height());
  const double rule = 1;
  return {UiScale::px(this, 2 * kPadX + kGap),
          int(std::ceil(line + UiScale::pxF(this, 2 * kPadY) + rule))};
}

QSize SimRow::sizeHint() const {
  const double text = QFontMetricsF(labelFont()).horizontalAdvance(label_) +
                      QFontMetricsF(valueFont()).horizontalAdvance(value_);
  const QSize least = minimumSizeHint();
  return {least.width() + int(std::ceil(text)), least.height()};
}

bool SimRow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
      setHovered(event->type() == QEvent::Enter);
      break;
    default:
      if (isScaleEvent(event)) updateGeometry();
      break;
  }
  return QWidget::event(event);
}

void SimRow::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  // The old fade must stop first, or two animations would write hoverT_ in turn.
  if (hoverAnimation_) hoverAnimation_->stop();
  // A row that appears under a resting pointer (a new load, a fault) takes its hover at once
  // rather than fading in as if the pointer had just arrived.
  if (!painted_) {
    hoverT_ = hovered ? 1 : 0;
    update();
    return;
  }
  // Starts from the present strength, so a pointer that leaves at 0.4 fades from 0.4 to 0 without
  // a jump.
  hoverAnimation_ = anim::animate(this, hoverT_, hovered ? 1.0 : 0.0, kHoverMs,
                                  QEasingCurve(QEasingCurve::Linear), [this](double v) {
                                    hoverT_ = v;
                                    update();
                                  });
}

void SimRow::paintEvent(QPaintEvent* event) {
  painted_ = true;
  QPainter p(this);
  if (hoverT_ > 0) p.fillRect(rect(), tokens::withOpacity(kHoverColor, hoverT_));
  p.fillRect(QRect(0, height() - 1, width(), 1), tokens::color(kRuleColor));

  const double padX = UiScale::pxF(this, kPadX);
  // Leaves out the bottom pixel, which belongs to the rule, and stays at zero width when the row
  // is narrower than its padding.
  const QRectF line(padX, 0, std::max(0.0, width() - 2 * padX), height() - 1);
  // Flowing wires under the panel's rounded corners repaint only the padding: no text there.
  if (!event->region().intersects(line.toAlignedRect())) return;
  const QFont vFont = valueFont();
  const double valueWidth = QFontMetricsF(vFont).horizontalAdvance(value_);
  p.setFont(vFont);
  p.setPen(tokens::color(severityColor(severity_)));
  p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, value_);

  const QFont lFont = labelFont();
  // The value is never shortened; the label gets what is left. At scale 1 a row 218 wide has a
  // line of 194, so a value 30 wide leaves 194 - 30 - 4 = 160 for the label.
  const double labelRoom = std::max(0.0, line.width() - valueWidth - UiScale::pxF(this, kGap));
  p.setFont(lFont);
  p.setPen(tokens::color(kLabelColor));
  p.drawText(QRectF(line.left(), line.top(), labelRoom, line.height()),
             Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(lFont).elidedText(label_, Qt::ElideRight, labelRoom));
}

}  // namespace korvane
