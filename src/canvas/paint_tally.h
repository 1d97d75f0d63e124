// What the canvas's caches drew afresh, counted for tests. The caches count into one tally that
// their view owns; tests read it through CanvasProbe (tests/support/canvas/canvas_probe.h), the
// one seam through which they look inside the canvas.
#pragma once

namespace korvane {

struct PaintTally {
  // Pictures the painter drew afresh.
  int glowRenders = 0;
  int panelRenders = 0;
  int wireLayerRenders = 0;
  int bodyRenders = 0;
  int dashTrackBuilds = 0;
  // Of the running frames: whole still sets drawn, bands of a next set made by refining, frames
  // of a new zoom laid scaled, pans that moved the still set, frames kept by their dashes.
  int stillRenders = 0;
  int stillBands = 0;
  int previewPaints = 0;
  int stillShifts = 0;
  int keptFrameRenders = 0;
  // The most rows one band of a next set held.
  int tallestBand = 0;
};

}  // namespace korvane
