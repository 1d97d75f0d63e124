/*
 * Hosts one child widget at a bounded zoom. The zoom lives in UiScale as this widget's factor, not
 * in a member here, so setting and reading it both go through UiScale. The child is fitted to the
 * full rectangle when it is set and again on every resize.
 */
#include "ui/widgets/zoom_scale_wrapper.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/ui_scale.h"

namespace korvane {

ZoomScaleWrapper::ZoomScaleWrapper(QWidget* parent) : QWidget(parent) {
  setObjectName("zoom_root");
  setAutoFillBackground(true);
  setBackground(Qt::white);
}

double ZoomScaleWrapper::effectiveScale(double zoom) {
  // Tested before the clamp, which would let NaN through: NaN and -1 give 1, while 0.1 gives 0.75
  // and 2 gives 1.25.
  if (!std::isfinite(zoom) || zoom <= 0) return 1.0;
  return std::clamp(zoom, 0.75, 1.25);
}

void ZoomScaleWrapper::setScale(double zoom) { UiScale::setFactor(this, effectiveScale(zoom)); }

double ZoomScaleWrapper::scale() const { return UiScale::factorOf(this); }

void ZoomScaleWrapper::setBackground(const QColor& color) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, color);
  setPalette(pal);
}

void ZoomScaleWrapper::setChild(QWidget* child) {
  // Setting the current child again must not reach the delete below.
  if (child_ == child) return;
  delete child_;
  child_ = child;
  if (!child) return;
  child->setParent(this);
  UiScale::refresh(child);  // built elsewhere: its widgets take this scale now
  child->setGeometry(rect());
  child->show();
}

QSizeF ZoomScaleWrapper::logicalSize() const { return UiScale::logicalSize(this); }

void ZoomScaleWrapper::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (child_) child_->setGeometry(rect());
}

}  // namespace korvane
