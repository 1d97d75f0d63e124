/*
 * Draws and sizes one menu row that can be chosen by pointer or keyboard. Font, painting and the
 * test for a cut label go through the shared menu row helpers with one look, so measuring and
 * drawing agree. Label and selection are fixed at construction; the tooltip follows the width and
 * the scale.
 */
#include "workspace/props_panel/drop_item.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <utility>

#include "ui/kit/ui_scale.h"
#include "ui/overlay/overlay_tooltip.h"
#include "ui/theme/fonts.h"
#include "ui/theme/tokens.h"
#include "ui/widgets/keyboard_tap.h"
#include "ui/widgets/menu_row_look.h"
#include "ui/widgets/widget_paint.h"

namespace korvane {

namespace {
constexpr MenuRowLook kDropItemLook{tokens::kFamilyInterface, DropItem::kFontPx, 400,
                                    DropItem::kPadX};
}  // namespace

// The base takes a copy of onTap because the keyboard handler below still needs it; moving it here
// would leave Enter and Space with nothing to run.
DropItem::DropItem(QString label, bool selected, std::function<void()> onTap, QWidget* parent)
    : TapTarget(onTap, parent), label_(std::move(label)), selected_(selected) {
  setObjectName("drop_item");
  // Reached by the arrows of its menu, Enter or Space choose it.
  KeyboardTap::attach(this, std::move(onTap), {.radius = 0});
  setProperty("label", label_);
  OverlayTooltip::showBesideList(this);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont DropItem::labelFont() const { return menuRowFont(this, kDropItemLook, selected_); }

QSize DropItem::minimumSizeHint() const {
  const double line = QFontMetricsF(labelFont()).height();
  return {UiScale::px(this, 2 * kPadX + kBarWidth + kBarGap),
          int(std::ceil(line + UiScale::pxF(this, 2 * kPadY)))};
}

// The minimum already holds the padding, bar and gap, so the full width only adds the label's own
// advance.
QSize DropItem::sizeHint() const {
  const double text = QFontMetricsF(labelFont()).horizontalAdvance(label_);
  const QSize least = minimumSizeHint();
  return {least.width() + int(std::ceil(text)), least.height()};
}

void DropItem::refreshTip() {
  const QString tip = menuRowCutsLabel(this, kDropItemLook, label_, selected_) ? label_ : QString();
  if (toolTip() != tip) setToolTip(tip);
}

bool DropItem::event(QEvent* event) {
  // The base handles the event first, so the tip is then judged against the new state.
  const bool handled = TapTarget::event(event);
  if (event->type() == QEvent::Resize || isScaleEvent(event)) refreshTip();
  return handled;
}

void DropItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintMenuRow(p, this, kDropItemLook, label_, {.chosen = selected_, .hovered = hovered()});
}

}  // namespace korvane
