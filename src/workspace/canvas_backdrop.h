// The blurred picture of the circuit under a panel that floats over the canvas: Widgets have no
// backdrop filter, so the region is taken at a quarter of its resolution, blurred, brought to the
// region's size, and kept until what lies under it changes: the view, the region, or what a new
// scene draws there. While the canvas shows its view from kept pictures (running), it hands the
// blurred cut itself, so a pan paints nothing again; otherwise the region is painted again. The
// flowing dashes are left out, unseen under the blur and the panel's fill.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <memory>

#include "canvas/circuit_canvas.h"
#include "canvas/circuit_painter.h"
#include "canvas/viewport.h"

namespace korvane {

struct Scene;

class CanvasBackdrop {
 public:
  // The picture's pixels per pixel of the region: the fill above it hides the detail anyway.
  static constexpr double kResolution = 0.25;

  explicit CanvasBackdrop(double sigma) : sigma_(sigma) {}

  void setCanvas(CircuitCanvas* canvas);
  CircuitCanvas* canvas() const { return canvas_; }

  // The blurred canvas region under `widget` (`rect` in `widget`'s own pixels), made again
  // first when stale; null when there is no canvas. It stays the same object until `renders()`
  // moves on.
  const QImage* picture(const QWidget* widget, const QRectF& rect);
  // The picture as last handed out.
  const QImage& lastPicture() const { return image_; }
  // Pictures made so far (tests check that the cache holds).
  int renders() const { return renders_; }
  // Of those, the ones drawn from the circuit: the others come from the canvas's kept pictures.
  int circuitPaints() const { return circuitPaints_; }

 private:
  // Whether the picture must be made again for this scene, view, region and scale.
  bool stale(const std::shared_ptr<const Scene>& scene, const ViewportState& view, QRect region,
             double ui) const;
  // The region painted again at a quarter of its resolution and blurred.
  void fromCircuit(QRect region, double ui);

  QPointer<CircuitCanvas> canvas_;
  double sigma_;
  QImage image_;  // the blurred picture at the region's size
  // Cut from the last zoom's pictures shown scaled: made again once the canvas has the new ones.
  bool provisional_ = false;
  std::shared_ptr<const Scene> scene_;
  ViewportState view_;
  QRect region_;
  double scale_ = 0;
  CircuitPaintCache cache_;
  int renders_ = 0;
  int circuitPaints_ = 0;
};

}  // namespace korvane
