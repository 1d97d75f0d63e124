/*
 * Draws a category row and runs its callback on a tap. Two flags, active and hovered, pick the
 * background and the ink, and a change of either asks for a repaint. The owner moves the active
 * flag through setActive; a tap only runs the callback and leaves that flag alone.
 */
#include "workspace/lcat_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/kit/hover_end.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/widget_paint.h"
#include "workspace/library_drawer_state.h"

namespace korvane {
namespace {

constexpr double kBarWidth = 3;
constexpr double kPadLeft = 14;
constexpr double kIconGap = 10;
constexpr double kPadRight = 8;
constexpr tokens::TextStyle kLabelStyle{tokens::kFamilyInterface, 12.5, 500};

}  // namespace

LcatButton::LcatButton(QString label, QString iconShapes, std::function<void()> onTap,
                       QWidget* parent)
    : QWidget(parent),
      label_(std::move(label)),
      shapes_(std::move(iconShapes)),
      onTap_(std::move(onTap)),
      hoverEnd_(new HoverEnd(this, [this] {
        // The same reset as in leaveEvent, so the tint goes whichever of the two ends the hover.
        hovered_ = false;
        update();
      })) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Defined here, where QSvgRenderer is a complete type; the header only forward-declares it, and
// icon_ must be able to delete it.
LcatButton::~LcatButton() = default;

void LcatButton::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  update();
}

QRgb LcatButton::inkColor() const {
  if (active_) return tokens::kAccent;
  return hovered_ ? tokens::kBodyText : tokens::kMutedTextStrong;
}

QSize LcatButton::sizeHint() const { return {UiScale::px(this, 160), UiScale::px(this, kHeight)}; }

bool LcatButton::event(QEvent* event) {
  if (isScaleEvent(event)) updateGeometry();
  return QWidget::event(event);
}

void LcatButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto px = [this](double v) { return UiScale::pxF(this, v); };
  if (active_) {
    p.fillRect(rect(), QColor::fromRgba(kActiveFill));
    p.fillRect(QRectF(0, 0, px(kBarWidth), height()), QColor::fromRgba(tokens::kAccent));
  } else if (hovered_) {
    p.fillRect(rect(), QColor::fromRgba(kHoverFill));
  }
  const QRgb ink = inkColor();
  const double icon = px(kIconSize);
  if (!shapes_.isEmpty()) {
    // The ink is written into the SVG text itself, so a new colour needs a new renderer; repaints
    // in the same colour reuse the old one.
    if (!icon_ || iconColor_ != ink) {
      icon_ = std::make_unique<QSvgRenderer>(catIconSvg(shapes_, ink).toUtf8());
      iconColor_ = ink;
    }
    p.save();
    p.setOpacity(active_ ? 1.0 : kInactiveIconOpacity);
    icon_->render(&p, QRectF(px(kPadLeft), (height() - icon) / 2, icon, icon));
    p.restore();
  }
  // At scale 1 the label starts at 14 + 18 + 10 = 42, also when there are no icon shapes, so
  // labels line up across buttons.
  const double textLeft = px(kPadLeft) + icon + px(kIconGap);
  const QRectF textBox(textLeft, 0, width() - textLeft - px(kPadRight), height());
  p.setFont(UiScale::font(this, kLabelStyle));
  p.setPen(QColor::fromRgba(ink));
  const QString shown =
      p.fontMetrics().elidedText(label_, Qt::ElideRight, static_cast<int>(textBox.width()));
  p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void LcatButton::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  hovered_ = true;
  hoverEnd_->watch();
  update();
}

void LcatButton::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hoverEnd_->stop();
  hovered_ = false;
  update();
}

// Accepting the press makes this widget the one that receives the release, even if the pointer has
// left it by then.
void LcatButton::mousePressEvent(QMouseEvent* event) { event->accept(); }

void LcatButton::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Sliding off the button before letting go cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
    onTap_();
  }
}

}  // namespace korvane
