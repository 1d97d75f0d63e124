/*
 * Frames one drawing and derives its own height from it. childRect() is the single place where the
 * geometry is worked out: the height for a width, the size hint and the placing of the child all
 * go through it, so they agree. The child has no layout, so each resize, layout request and scale
 * change places it by hand.
 */
#include "screens/calculators/widgets/viz_container.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "screens/calculators/calc_theme.h"
#include "ui/kit/ui_scale.h"
#include "ui/theme/tokens.h"

namespace korvane {

VizContainer::VizContainer(QWidget* child, double maxWidth, bool dark, QWidget* parent)
    : QWidget(parent), child_(child), maxWidth_(maxWidth), dark_(dark) {
  setObjectName("viz_container");
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // The frame becomes the child's parent and so deletes it with itself.
  child->setParent(this);
}

int VizContainer::padding() const {
  return UiScale::px(this, dark_ ? kDarkPadding : kLightPadding);
}

// With a light frame at scale 1 and a maximum of 400, a width of 500 gives a child 400 wide at x =
// 50, and a width of 300 gives 300 - 28 = 272 at x = 14. A box narrower than its padding gives
// width 0, not a negative one.
QRect VizContainer::childRect(int width) const {
  const int pad = padding();
  const int w = std::max(0, std::min(UiScale::px(this, maxWidth_), width - 2 * pad));
  const int h =
      child_->hasHeightForWidth() ? child_->heightForWidth(w) : child_->sizeHint().height();
  return {(width - w) / 2, pad, w, std::max(0, h)};
}

int VizContainer::heightForWidth(int width) const {
  return childRect(width).height() + 2 * padding();
}

QSize VizContainer::sizeHint() const {
  const int w = UiScale::px(this, maxWidth_) + 2 * padding();
  return {w, heightForWidth(w)};
}

QSize VizContainer::minimumSizeHint() const { return {2 * padding(), 2 * padding()}; }

bool VizContainer::event(QEvent* event) {
  // The drawing asks for another height (its inputs or its scale changed).
  if (event->type() == QEvent::LayoutRequest || event->type() == UiScale::changedEvent()) {
    // The outer layout is told of the new height, and the child is placed at once, because no
    // resize follows if the frame's own size stays the same.
    updateGeometry();
    child_->setGeometry(childRect(width()));
  }
  return QWidget::event(event);
}

void VizContainer::resizeEvent(QResizeEvent*) { child_->setGeometry(childRect(width())); }

void VizContainer::paintEvent(QPaintEvent*) {
  const double s = UiScale::of(this);
  QPainter p(this);
  const QColor fill = dark_ ? tokens::color(kDarkFill) : QColor(Qt::white);
  const QColor border = dark_ ? tokens::color(kDarkBorder) : tokens::AppColors::borderSoft();
  paintOutlinedBox(p, rect(), kRadius * s, s, border, fill);
}

}  // namespace korvane
