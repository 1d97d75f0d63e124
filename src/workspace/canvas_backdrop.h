// The blurred picture of the circuit under a panel that floats over the canvas: Widgets have no
// backdrop filter, so the region is painted again at a quarter of its resolution, blurred, and
// kept until the scene, the view or the region changes.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <memory>

#include "canvas/circuit_canvas.h"
#include "canvas/circuit_painter.h"
#include "canvas/viewport.h"

class QPainter;

namespace korvane {

struct Scene;

class CanvasBackdrop {
 public:
  // The picture's pixels per pixel of the region: the fill above it hides the detail anyway.
  static constexpr double kResolution = 0.25;

  explicit CanvasBackdrop(double sigma) : sigma_(sigma) {}

  void setCanvas(CircuitCanvas* canvas);
  CircuitCanvas* canvas() const { return canvas_; }

  // Paints the blurred canvas region under `widget` (in `widget`'s own pixels) into `target`;
  // nothing when there is no canvas.
  void paint(QPainter& target, const QWidget* widget, const QRectF& rect);
  // Pictures made so far (tests check that the cache holds).
  int renders() const { return renders_; }

 private:
  QPointer<CircuitCanvas> canvas_;
  double sigma_;
  QImage image_;
  std::shared_ptr<const Scene> scene_;
  ViewportState view_;
  QRect region_;
  double scale_ = 0;
  CircuitPaintCache cache_;
  int renders_ = 0;
};

}  // namespace korvane
