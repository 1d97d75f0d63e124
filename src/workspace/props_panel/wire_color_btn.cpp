/*
 * Paints a colour chip whose hover and selection each run their own 0..1 animation. Every step
 * only asks for a repaint, and paintEvent reads both values, so the two looks can overlap midway.
 * The size hint and the painting keep the same margin around the chip.
 */
#include "workspace/props_panel/wire_color_btn.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

WireColorBtn::WireColorBtn(QColor color, QString label, bool selected, std::function<void()> onTap,
                           double textScale, TimerSource& timers, QWidget* parent)
    : TapTarget(std::move(onTap), parent),
      color_(color),
      label_(std::move(label)),
      selected_(selected),
      textScale_(textScale),
      hover_(timers, kChangeMs, anim::kEaseOut, [this](double) { update(); }),
      select_(timers, kChangeMs, anim::kEaseOut, [this](double) { update(); }) {
  setObjectName("wire_color_btn");
  setProperty("label", label_);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A chip built selected starts in its full look, without fading in.
  select_.jumpTo(selected_ ? 1 : 0);
}

void WireColorBtn::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  select_.runTo(selected ? 1 : 0);
}

QFont WireColorBtn::labelFont() const {
  return fonts::make(tokens::kFamilyInterface, kFontPx * textScale_, 600, UiScale::of(this));
}

// The chip leaves room around it for the ring and the glow, which the layout must not clip.
QRectF WireColorBtn::chip() const {
  const double reach = UiScale::pxF(this, kRing);
  return QRectF(rect()).adjusted(reach, reach, -reach, -reach);
}

QSize WireColorBtn::sizeHint() const {
  const QFontMetricsF m(labelFont());
  const double reach = 2 * UiScale::pxF(this, kRing);
  // At scale 1 the padding and margin add 16 + 5 to the label's width, so a label 30.2 wide asks
  // for 52 pixels after rounding up.
  return {int(std::ceil(m.horizontalAdvance(label_) + UiScale::pxF(this, 2 * kPadX) + reach)),
          int(std::ceil(m.height() + UiScale::pxF(this, 2 * kPadY) + reach))};
}

void WireColorBtn::hoverChanged() { hover_.runTo(hovered() ? 1 : 0); }

void WireColorBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = chip();
  const double r = UiScale::pxF(this, kRadius);
  const double selected = select_.value();
  if (selected > 0) {
    // A soft glow: rings of falling opacity outside the chip.
    const int steps = 4;
    const double reach = UiScale::pxF(this, kRing);
    // Each layer has the same faint alpha and is a filled shape, not a hollow ring. The falloff
    // comes from their overlap: at full selection about 0.12 at the outer rim, and 1 - 0.88^4,
    // about 0.40, next to the chip.
    for (int i = steps; i >= 1; --i) {
      const double grow = reach * i / steps;
      QColor glow = tokens::color(tokens::kAccent);
      glow.setAlphaF(0.12 * selected);
      p.setPen(Qt::NoPen);
      p.setBrush(glow);
      p.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), r + grow, r + grow);
    }
  }
  QColor fill = color_;
  // Scales the colour's own alpha: an opaque one goes from 1 to 0.85 at full hover.
  fill.setAlphaF(fill.alphaF() * (1 - (1 - kHoverOpacity) * hover_.value()));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(box, r, r);
  if (selected > 0) {
    const double ring = UiScale::pxF(this, kRing);
    QColor blue = tokens::color(tokens::kAccent);
    blue.setAlphaF(selected);
    p.setPen(QPen(blue, ring));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the inset of half its width keeps the ring within the
    // chip's edge.
    p.drawRoundedRect(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2), r - ring / 2,
                      r - ring / 2);
  }
  p.setFont(labelFont());
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter, label_);
}

}  // namespace korvane
