#include "canvas/dash_raster.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace korvane {
namespace {

// The strokes laid by blendDashTiles() onto a transparent picture of the clip.
QImage laid(const std::vector<DashStroke>& strokes, QSize clip) {
  QImage out(clip, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  blendDashTiles(strokes, clip, [&](const QImage& tile, QPoint at) { p.drawImage(at, tile); });
  return out;
}

TEST(BlendDashTiles, CrossingStrokesBlendAsEachLaidInTurnOverTheLast) {
  // Where wires cross, each stroke is blended over what the strokes before it left in the tile:
  // translucent, opaque and solid strokes, laid together, must show what each laid alone and
  // then drawn over the last shows (within a unit of rounding).
  const QSize clip(200, 160);
  const QRect rect(QPoint(0, 0), clip);
  const std::vector<std::vector<QPointF>> curves = {
      {{-10, 10}, {210, 150}},
      {{-10, 150}, {90, 60}, {210, 20}},
      {{0, 80}, {200, 80}},
      {{100, -10}, {110, 170}},
  };
  std::vector<DashTrack> tracks;
  for (const auto& curve : curves) tracks.push_back(buildDashTrack(curve, 2.2, rect));
  const std::vector<DashStroke> strokes = {
      {&tracks[0], 0xCC2563EB, {10, 6}, 3},
      {&tracks[1], 0xFFDC2626, {7, 5}, 1.5},
      {&tracks[2], 0x8016A34A, {0, 0}, 0},  // solid
      {&tracks[3], 0x40000000, {12, 4}, 9},
  };
  const QImage together = laid(strokes, clip);
  QImage inTurn(clip, QImage::Format_ARGB32_Premultiplied);
  inTurn.fill(Qt::transparent);
  std::vector<int> covered(static_cast<std::size_t>(clip.width() * clip.height()), 0);
  {
    QPainter p(&inTurn);
    for (const DashStroke& stroke : strokes) {
      const QImage alone = laid({stroke}, clip);
      for (int y = 0; y < clip.height(); ++y) {
        for (int x = 0; x < clip.width(); ++x) {
          if (qAlpha(alone.pixel(x, y)) != 0) ++covered[y * clip.width() + x];
        }
      }
      p.drawImage(0, 0, alone);
    }
  }
  const auto overlaps = std::count_if(covered.begin(), covered.end(), [](int n) { return n > 1; });
  ASSERT_GT(overlaps, 40);
  int worst = 0;
  for (int y = 0; y < clip.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(together.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(inTurn.constScanLine(y));
    for (int x = 0; x < clip.width(); ++x) {
      for (int shift : {0, 8, 16, 24}) {
        worst =
            std::max(worst, std::abs(int((a[x] >> shift) & 0xff) - int((b[x] >> shift) & 0xff)));
      }
    }
  }
  EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace korvane
