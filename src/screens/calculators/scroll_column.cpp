#include "screens/calculators/scroll_column.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>

#include "ui/kit/ui_scale.h"

namespace korvane {

ScrollColumn::ScrollColumn(double maxWidth, QWidget* parent)
    : QWidget(parent), maxWidth_(maxWidth) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QSize ScrollColumn::sizeHint() const {
  const int w = UiScale::px(this, maxWidth_);
  return {w, heightForWidth(w)};
}

bool ScrollColumn::event(QEvent* e) {
  // A child asked for another height, or the scale changed: the scroll area, which sizes the
  // column by its height for width, asks again.
  const bool rescaled = e->type() == UiScale::changedEvent();
  if (rescaled || e->type() == QEvent::LayoutRequest) {
    if (rescaled) scaleChanged();
    updateGeometry();
    place(width(), true);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
      if (auto* area = qobject_cast<QScrollArea*>(w)) {
        QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
        break;
      }
    }
  }
  return QWidget::event(e);
}

void ScrollColumn::resizeEvent(QResizeEvent*) { place(width(), true); }

}  // namespace korvane
