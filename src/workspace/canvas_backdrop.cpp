#include "workspace/canvas_backdrop.h"

#include <QPainter>
#include <cmath>

#include "canvas/circuit_canvas.h"
#include "canvas/frame_areas.h"
#include "ui/theme/box_blur.h"

namespace korvane {

void CanvasBackdrop::setCanvas(CircuitCanvas* canvas) {
  canvas_ = canvas;
  image_ = QImage();
  scene_.reset();
  provisional_ = false;
}

bool CanvasBackdrop::stale(const std::shared_ptr<const Scene>& scene, const ViewportState& view,
                           QRect region, double ui) const {
  if (image_.isNull() || !scene_ || view != view_ || region != region_ || ui != scale_) return true;
  if (provisional_ && !canvas_->refining()) return true;
  if (scene == scene_) return false;
  const auto changed = changedAreas(scene_, scene);
  if (!changed) return true;
  // Only what changed under the region counts.
  const Point corner = view.screenToWorld({region.left() / ui, region.top() / ui});
  const QRectF world(corner.x, corner.y, region.width() / ui / view.scale,
                     region.height() / ui / view.scale);
  for (const QRectF& area : *changed) {
    if (area.intersects(world)) return true;
  }
  return false;
}

const QImage* CanvasBackdrop::picture(const QWidget* widget, const QRectF& rect) {
  if (!canvas_) return nullptr;
  const CanvasSources& src = canvas_->sources();
  if (!src.sim || !src.viewport || !src.pending || !src.hover) return nullptr;
  const QRect region(canvas_->mapFromGlobal(widget->mapToGlobal(rect.topLeft().toPoint())),
                     rect.size().toSize());
  const double ui = canvas_->uiScale();
  std::shared_ptr<const Scene> scene = src.sim->sharedScene();
  const ViewportState& view = src.viewport->state();
  if (stale(scene, view, region, ui)) {
    if (std::optional<QImage> cut = canvas_->blurredCut(region, sigma_, kResolution)) {
      image_ = std::move(*cut);
      provisional_ = canvas_->refining();
    } else {
      fromCircuit(region, ui);
      provisional_ = false;
    }
    ++renders_;
  }
  // The picture stands for this scene from now on, changed or not.
  scene_ = std::move(scene);
  view_ = view;
  region_ = region;
  scale_ = ui;
  return &image_;
}

void CanvasBackdrop::fromCircuit(QRect region, double ui) {
  const CanvasSources& src = canvas_->sources();
  const QSize size(std::max(1, int(std::ceil(region.width() * kResolution))),
                   std::max(1, int(std::ceil(region.height() * kResolution))));
  QImage small(size, QImage::Format_ARGB32_Premultiplied);
  small.fill(Qt::white);
  QPainter p(&small);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(kResolution, kResolution);
  p.translate(-region.topLeft());
  p.scale(ui, ui);
  const CircuitPainter painter(*src.sim, canvas_->clock(), *src.viewport, *src.pending, *src.hover,
                               canvas_->growth(), canvas_->showLabels(), &cache_);
  painter.paint(p, QSizeF(canvas_->width() / ui, canvas_->height() / ui));
  p.end();
  boxBlur(small, sigma_ * ui * kResolution);
  // Brought to full size once, as each repaint would otherwise scale it again.
  image_ = QImage(region.size(), QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::transparent);
  QPainter up(&image_);
  up.setRenderHint(QPainter::SmoothPixmapTransform);
  up.drawImage(QRectF(QPointF(0, 0), QSizeF(region.size())), small);
  up.end();
  ++circuitPaints_;
}

}  // namespace korvane
