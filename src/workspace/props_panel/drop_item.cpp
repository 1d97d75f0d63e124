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
    : QWidget(parent), label_(std::move(label)), selected_(selected), onTap_(std::move(onTap)) {
  setObjectName("drop_item");
  setProperty("label", label_);
  setAttribute(Qt::WA_Hover);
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

bool DropItem::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
      hovered_ = event->type() == QEvent::Enter;
      update();
      break;
    default:
      if (isScaleEvent(event)) updateGeometry();
      break;
  }
  return QWidget::event(event);
}

void DropItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  event->accept();
}

void DropItem::mouseReleaseEvent(QMouseEvent* event) {
  if (!std::exchange(pressed_, false)) return;
  event->accept();
  if (!rect().contains(event->position().toPoint()) || !onTap_) return;
  // The tap may close the menu and take this row with it: nothing of it is touched after.
  auto onTap = onTap_;
  onTap();
}

void DropItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (selected_ || hovered_)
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
