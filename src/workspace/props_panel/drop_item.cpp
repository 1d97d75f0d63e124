#include "workspace/props_panel/drop_item.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <utility>

#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {
constexpr QRgb kSelectedFill = 0xFFE8EFFF;
constexpr QRgb kHoverFill = 0xFFF3F6FF;
}  // namespace

DropItem::DropItem(QString label, bool selected, std::function<void()> onTap, QWidget* parent)
    : TapTarget(std::move(onTap), parent), label_(std::move(label)), selected_(selected) {
  setObjectName("drop_item");
  setProperty("label", label_);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont DropItem::labelFont() const {
  return fonts::make(tokens::kFamilyInterface, kFontPx, selected_ ? 600 : 400, UiScale::of(this));
}

QSize DropItem::minimumSizeHint() const {
  const double line = QFontMetricsF(labelFont()).height();
  return {UiScale::px(this, 2 * kPadX + kBarWidth + kBarGap),
          int(std::ceil(line + UiScale::pxF(this, 2 * kPadY)))};
}

QSize DropItem::sizeHint() const {
  const double text = QFontMetricsF(labelFont()).horizontalAdvance(label_);
  const QSize least = minimumSizeHint();
  return {least.width() + int(std::ceil(text)), least.height()};
}

void DropItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (selected_ || hovered())
    p.fillRect(rect(), tokens::color(selected_ ? kSelectedFill : kHoverFill));
  const double padX = UiScale::pxF(this, kPadX);
  const double barW = UiScale::pxF(this, kBarWidth);
  if (selected_) {
    const double barH = UiScale::pxF(this, kBarHeight);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tokens::color(tokens::kAccent));
    const double r = barW / 2;
    p.drawRoundedRect(QRectF(padX, (height() - barH) / 2, barW, barH), r, r);
  }
  const double left = padX + barW + UiScale::pxF(this, kBarGap);
  const QRectF text(left, 0, std::max(0.0, width() - left - padX), height());
  const QFont font = labelFont();
  p.setFont(font);
  p.setPen(tokens::color(selected_ ? tokens::kAccent : tokens::kBodyText));
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(label_, Qt::ElideRight, text.width()));
}

}  // namespace korvane
