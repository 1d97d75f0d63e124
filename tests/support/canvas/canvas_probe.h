// The one seam through which tests look inside the canvas: what its caches drew afresh, which
// view its running frames keep, and how many blurred cuts it drew afresh.
#pragma once

#include <optional>

#include "canvas/circuit_canvas.h"
#include "canvas/circuit_painter.h"
#include "canvas/paint_tally.h"
#include "canvas/running_frames.h"

namespace korvane {

class CanvasProbe {
 public:
  using StillView = RunningFrames::Shown;

  static const PaintTally& tally(const CircuitPaintCache& cache) { return cache.tally(); }
  static const PaintTally& tally(const CircuitCanvas& canvas) { return tally(canvas.cache_); }

  // The view whose still pictures a running view keeps; none while it keeps none or while they
  // wait to be refined.
  static std::optional<StillView> stillView(const CircuitPaintCache& cache) {
    return cache.running().shown();
  }
  static std::optional<StillView> stillView(const CircuitCanvas& canvas) {
    return stillView(canvas.cache_);
  }

  // Blurred cuts the canvas drew from the circuit, not from its kept pictures.
  static int cutsDrawn(const CircuitCanvas& canvas) { return canvas.cutsDrawn_; }
};

}  // namespace korvane
