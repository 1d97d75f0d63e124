// The blurred picture of the circuit under a panel that floats over the canvas: Widgets have no
// backdrop filter, so the panel asks the canvas for a blurred cut of what it shows under the
// panel, taken at a quarter of its resolution and brought to the region's size. The canvas gives
// the cut it gave before while that still holds; the flowing dashes are left out, unseen under
// the blur and the panel's fill.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>

#include "canvas/circuit_canvas.h"

namespace korvane {

class CanvasBackdrop {
 public:
  // The picture's pixels per pixel of the region: the fill above it hides the detail anyway.
  static constexpr double kResolution = 0.25;

  explicit CanvasBackdrop(double sigma) : sigma_(sigma) {}

  void setCanvas(CircuitCanvas* canvas);
  CircuitCanvas* canvas() const { return canvas_; }

  // The blurred canvas region under `widget` (`rect` in `widget`'s own pixels); null when there
  // is no canvas. It stays the same object until `renders()` moves on.
  const QImage* picture(const QWidget* widget, const QRectF& rect);
  // The picture as last handed out.
  const QImage& lastPicture() const { return cut_.picture; }
  // Pictures changed so far: what is drawn over the picture is composed again when it moves on.
  int renders() const { return renders_; }

 private:
  QPointer<CircuitCanvas> canvas_;
  double sigma_;
  BlurredCut cut_;
  int renders_ = 0;
};

}  // namespace korvane
