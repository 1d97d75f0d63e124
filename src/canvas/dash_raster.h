// Moving wire dashes rasterized by the canvas itself. Qt strokes every dash as its own outline
// and fills it through the general rasterizer, which is far too slow for hundreds of flowing
// wires every frame. Instead each wire's pixels are found once (while its ends and the view stay
// put) together with where they lie along and across the curve; a frame then only works out, per
// pixel, how far it is from the nearest dash (a capsule: rounded caps) and blends the coverage.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace korvane {

// One device pixel near a wire: its place (from the clip's top-left), the arc length of its nearest
// point on the curve (below 0 or past the length beyond the ends) and its distance across the
// curve, both in pixels.
struct DashTexel {
  std::uint16_t x, y;
  float along, across;
};

// The pixels that a stroke of `halfWidth` pixels along the device polyline can touch, within
// `clip`. Adjacent chords meet with round joins, which on a flattened smooth curve cover what a
// miter covers.
struct DashTrack {
  double length = 0;
  double halfWidth = 0;
  QRect bounds;  // of the texels, from the clip's top-left
  std::vector<DashTexel> texels;
};
DashTrack buildDashTrack(std::span<const QPointF> devicePoints, double halfWidth, QRect clip);

// Blends the dashes of `pattern` ([drawn, skipped] in pixels, walking from -floorMod(offset,
// period) like `dashIntervals`, each cut to the curve) in `color` over `layer`, a premultiplied
// image whose pixel (0, 0) is the track's clip top-left. Source-over, so wires drawn in turn
// overlap as their strokes would.
void blendDashes(QImage& layer, const DashTrack& track, QRgb color, std::array<double, 2> pattern,
                 double offset);

// Sets the track's pixels of `layer` back to transparent.
void clearDashes(QImage& layer, const DashTrack& track);

}  // namespace korvane
