#include "workspace/canvas_backdrop.h"

#include <QPainter>
#include <cmath>

#include "canvas/circuit_canvas.h"

namespace korvane {

void CanvasBackdrop::setCanvas(CircuitCanvas* canvas) {
  canvas_ = canvas;
  image_ = QImage();
  scene_.reset();
}

void CanvasBackdrop::paint(QPainter& target, const QWidget* widget, const QRectF& rect) {
  if (!canvas_) return;
  const CanvasSources& src = canvas_->sources();
  if (!src.sim || !src.viewport || !src.pending || !src.hover) return;
  const QRect region(canvas_->mapFromGlobal(widget->mapToGlobal(rect.topLeft().toPoint())),
                     rect.size().toSize());
  const double ui = canvas_->uiScale();
  std::shared_ptr<const Scene> scene = src.sim->sharedScene();
  const ViewportState& view = src.viewport->state();
  if (image_.isNull() || scene != scene_ || view != view_ || region != region_ || ui != scale_) {
    const QSize size(std::max(1, int(std::ceil(region.width() * kResolution))),
                     std::max(1, int(std::ceil(region.height() * kResolution))));
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::white);
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kResolution, kResolution);
    p.translate(-region.topLeft());
    p.scale(ui, ui);
    const CircuitPainter painter(*src.sim, canvas_->clock(), *src.viewport, *src.pending,
                                 *src.hover, canvas_->growth(), canvas_->showLabels(), &cache_);
    painter.paint(p, QSizeF(canvas_->width() / ui, canvas_->height() / ui));
    p.end();
    boxBlur(image_, sigma_ * ui * kResolution);
    scene_ = std::move(scene);
    view_ = view;
    region_ = region;
    scale_ = ui;
    ++renders_;
  }
  target.save();
  target.setRenderHint(QPainter::SmoothPixmapTransform);
  target.drawImage(rect, image_);
  target.restore();
}

}  // namespace korvane
