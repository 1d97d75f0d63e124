/*
 * Keeps the latest blurred cut and hands out a pointer to its picture, offering the cut back to
 * the canvas on each request so that it can be reused.
 */
#include "workspace/canvas_backdrop.h"

namespace korvane {

void CanvasBackdrop::setCanvas(CircuitCanvas* canvas) {
  canvas_ = canvas;
  cut_ = {};
}

const QImage* CanvasBackdrop::picture(const QWidget* widget, const QRectF& rect) {
  if (!canvas_) return nullptr;
  const QRect region(canvas_->mapFromGlobal(widget->mapToGlobal(rect.topLeft().toPoint())),
                     rect.size().toSize());
  BlurredCut cut = canvas_->blurredCut(region, sigma_, kResolution, cut_);
  if (cut.picture.isNull()) return nullptr;
  // Compared before the old cut is overwritten; a reused cut leaves the count alone.
  if (cut.serial != cut_.serial) ++renders_;
  cut_ = std::move(cut);
  return &cut_.picture;
}

}  // namespace korvane
