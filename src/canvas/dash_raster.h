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
#include <QSize>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace korvane {

// The pixels that a stroke of `halfWidth` pixels along the device polyline can touch, within
// `clip`, grouped by the square tile of kDashTile pixels (from the clip's top-left) they fall in.
// For each: the arc length of its nearest point on the curve (beyond the ends, past them) and
// its distance across the curve, both in pixels. Only the stretches of the curve near the clip
// are measured, and arc lengths are kept from `base`, where the first of them starts on the
// whole curve: a wire from far off keeps its pixels' places exact. Adjacent chords meet with
// round joins, which on a flattened smooth curve cover what a miter covers.
struct DashTrack {
  double base = 0;  // arc length on the whole curve that `along` counts from
  // The curve's own ends, from `base`, where they lie near the clip (else infinitely far).
  double startAt = 0, endAt = 0;
  double halfWidth = 0;
  QRect bounds;  // of the pixels, from the clip's top-left
  int tilesAcross = 0;
  std::vector<float> along, across;
  std::vector<std::uint16_t> cell;    // y * kDashTile + x within the pixel's tile
  std::vector<std::uint8_t> nearEnd;  // where cutting the dashes to the curve can matter
  struct Span {
    std::uint32_t tile, begin, end;
  };
  std::vector<Span> tiles;
  std::size_t size() const { return along.size(); }
};
DashTrack buildDashTrack(std::span<const QPointF> devicePoints, double halfWidth, QRect clip);

inline constexpr int kDashTile = 64;

// One wire's dashes in a frame: `pattern` ([drawn, skipped] in pixels, walking from
// -floorMod(offset, period) like `dashIntervals`, each cut to the curve) in `color`.
struct DashStroke {
  const DashTrack* track = nullptr;
  QRgb color = 0;
  std::array<double, 2> pattern{};
  double offset = 0;
};

// Blends the strokes in turn (source-over, so wires overlap as their strokes would), one tile at
// a time so the pixels stay in the cache, and hands every tile any of them touches to `draw`:
// a premultiplied image, transparent where no dash lies, whose pixel (0, 0) is `topLeft` from
// the clip's top-left. The image is only valid during the call. With a `visible` rectangle (from
// the clip's top-left), tiles wholly outside it are left out: tracks built over more than the
// view, so that they serve while it pans, cost nothing where they are not seen.
void blendDashTiles(std::span<const DashStroke> strokes, QSize clip,
                    const std::function<void(const QImage&, QPoint)>& draw,
                    QRect visible = QRect());

// The most threads a frame's dash tiles are shared among (frameParts() is never more).
inline constexpr int kDashParts = 4;

// As blendDashTiles, with the tiles shared out among up to `parts` threads, the calling one among
// them, when there are enough of them to pay for it. `draw(tile, topLeft, part)` is called from
// the part's own thread, for that part's tiles only, in their order; no two parts share a tile,
// so they may write to the same image where their tiles lie. Returns the number of parts used
// (part indices run below it); all calls have returned by then.
int blendDashTilesInParts(std::span<const DashStroke> strokes, QSize clip,
                          const std::function<void(const QImage&, QPoint, int)>& draw, int parts,
                          QRect visible = QRect());

}  // namespace korvane
