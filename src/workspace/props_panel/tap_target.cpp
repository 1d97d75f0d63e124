/*
 * Turns mouse events into taps: an accepted left press sets the pressed flag and calls pressDown,
 * its release calls pressUp with whether it ended inside, and pressUp runs the callback. Enter and
 * Leave update the hovered flag before hoverChanged, so an override reads the new state.
 */
#include "workspace/props_panel/tap_target.h"

#include <QMouseEvent>
#include <utility>

#include "ui/widgets/widget_paint.h"

namespace korvane {

TapTarget::TapTarget(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setAttribute(Qt::WA_Hover);
}

bool TapTarget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
      hovered_ = event->type() == QEvent::Enter;
      hoverChanged();
      break;
    default:
      if (isScaleEvent(event)) updateGeometry();
      break;
  }
  return QWidget::event(event);
}

void TapTarget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !takesPressAt(event->position())) {
    return QWidget::mousePressEvent(event);
  }
  event->accept();
  pressed_ = true;
  pressDown();
}

void TapTarget::mouseReleaseEvent(QMouseEvent* event) {
  // The flag is cleared before pressUp runs, so a release whose press was refused or cancelled
  // does nothing.
  if (event->button() != Qt::LeftButton || !std::exchange(pressed_, false)) return;
  event->accept();
  pressUp(takesPressAt(event->position()) && rect().contains(event->position().toPoint()));
}

void TapTarget::pressUp(bool inside) {
  if (!inside || !onTap_) return;
  // The tap may rebuild what holds this control and take it away: nothing of it is touched
  // after.
  auto onTap = onTap_;
  onTap();
}

}  // namespace korvane
