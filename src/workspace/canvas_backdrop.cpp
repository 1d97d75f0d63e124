#include "workspace/canvas_backdrop.h"

#include <QPainter>
#include <cmath>

#include "canvas/circuit_canvas.h"
#include "canvas/frame_areas.h"

namespace korvane {

void CanvasBackdrop::setCanvas(CircuitCanvas* canvas) {
  canvas_ = canvas;
  image_ = QImage();
  scene_.reset();
}

bool CanvasBackdrop::stale(const Scene& scene, const ViewportState& view, QRect region,
                           double ui) const {
  if (image_.isNull() || !scene_ || view != view_ || region != region_ || ui != scale_) return true;
  if (&scene == scene_.get()) return false;
  const auto changed = changedAreas(*scene_, scene);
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
  if (stale(*scene, view, region, ui)) {
    const auto kept = canvas_->stillView();
    const bool held = !image_.isNull() && region == region_ && ui == scale_;
    if (kept && kept->view == view) {
      fromKeptPictures(*kept, region, ui);
    } else if (held && (canvas_->refining() || kept)) {
      // The canvas shows another zoom scaled while it makes the new one's pictures (or has not
      // painted this view yet): the picture waits for them.
      return &image_;
    } else {
      fromCircuit(region, ui);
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

void CanvasBackdrop::fromKeptPictures(const CircuitPaintCache::StillView& kept, QRect region,
                                      double ui) {
  const double dpr = canvas_->devicePixelRatioF();
  // The region with what its blur reaches into, in the pictures' pixels.
  const int reach = static_cast<int>(std::ceil(3 * sigma_ * ui * dpr)) + 4;
  const QRect area = QRectF(QPointF(region.topLeft()) * dpr, QSizeF(region.size()) * dpr)
                         .toAlignedRect()
                         .adjusted(-reach, -reach, reach, reach) &
                     QRect(QPoint(0, 0), kept.deviceView.size());
  // Into the pictures of the last cut where they fit: one of this size costs more to map in than
  // to fill, and a wheel step's sharp frame makes this one.
  auto reuse = [](QImage& image, QSize size) {
    if (image.size() != size || !image.isDetached()) {
      image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
  };
  reuse(image_, region.size());
  image_.fill(Qt::transparent);
  if (area.isEmpty()) return;
  reuse(cut_, area.size());
  QImage& part = cut_;
  part.fill(Qt::white);
  QPainter pp(&part);
  pp.drawImage(QPoint(0, 0), *kept.under, area);
  pp.drawImage(QPoint(0, 0), *kept.over, area);
  pp.end();
  // At a quarter of the region's resolution, as the picture drawn from the circuit.
  const double k = kResolution / dpr;
  QImage small = part.scaled(std::max(1, int(std::ceil(area.width() * k))),
                             std::max(1, int(std::ceil(area.height() * k))), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
  boxBlur(small, sigma_ * ui * kResolution);
  QPainter up(&image_);
  up.setRenderHint(QPainter::SmoothPixmapTransform);
  up.drawImage(
      QRectF(QPointF(area.topLeft()) / dpr - QPointF(region.topLeft()), QSizeF(area.size()) / dpr),
      small);
}

}  // namespace korvane
