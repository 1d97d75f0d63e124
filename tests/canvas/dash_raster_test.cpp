#include "canvas/dash_raster.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <optional>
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

TEST(BlendDashTiles, TilesSharedAmongThreadsLayWhatOneThreadLays) {
  // A frame's tiles laid by several threads at once, each through a painter of its own on the
  // same pixels (as a preview frame moves its dashes on), must give the very picture one thread
  // gives, each tile handed over once.
  const QSize clip(1024, 640);
  const QRect rect(QPoint(0, 0), clip);
  std::vector<DashTrack> tracks;
  for (int i = 0; i < 16; ++i) {
    const double y = 20 + 38 * i;
    tracks.push_back(buildDashTrack(
        std::vector<QPointF>{{-10, y}, {500, 640 - y}, {1034, y * 0.5 + 100}}, 2.2, rect));
  }
  std::vector<DashStroke> strokes;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    strokes.push_back({&tracks[i], i % 2 ? 0xCC2563EBu : 0xFFDC2626u, {8, 5}, 0.7 * double(i)});
  }
  QImage base(clip, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < clip.height(); ++y) {
    for (int x = 0; x < clip.width(); ++x) base.setPixel(x, y, qRgb(x % 251, y % 241, 200));
  }
  auto layTile = [&](QPainter& p, const QImage& tile, QPoint at) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(at, base, QRect(at, tile.size()));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(at, tile);
  };
  QImage one = base.copy();
  std::vector<QPoint> oneTiles;
  {
    QPainter p(&one);
    blendDashTiles(strokes, clip, [&](const QImage& tile, QPoint at) {
      layTile(p, tile, at);
      oneTiles.push_back(at);
    });
  }
  QImage shared = base.copy();
  uchar* const pixels = shared.bits();
  std::array<std::optional<QImage>, kDashParts> views;
  std::array<std::optional<QPainter>, kDashParts> painters;
  std::array<std::vector<QPoint>, kDashParts> handed;
  const int used = blendDashTilesInParts(
      strokes, clip,
      [&](const QImage& tile, QPoint at, int part) {
        const auto k = static_cast<std::size_t>(part);
        if (!painters[k]) {
          views[k].emplace(pixels, shared.width(), shared.height(), shared.bytesPerLine(),
                           shared.format());
          painters[k].emplace(&*views[k]);
        }
        layTile(*painters[k], tile, at);
        handed[k].push_back(at);
      },
      kDashParts);
  for (auto& p : painters) {
    if (p) p->end();
  }
  EXPECT_GE(used, 2);
  std::vector<QPoint> all;
  for (int part = 0; part < used; ++part) {
    EXPECT_FALSE(handed[static_cast<std::size_t>(part)].empty()) << part;
    all.insert(all.end(), handed[static_cast<std::size_t>(part)].begin(),
               handed[static_cast<std::size_t>(part)].end());
  }
  auto order = [](const QPoint& a, const QPoint& b) {
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
  };
  std::sort(all.begin(), all.end(), order);
  std::sort(oneTiles.begin(), oneTiles.end(), order);
  EXPECT_EQ(all, oneTiles);
  EXPECT_TRUE(shared == one);
}

}  // namespace
}  // namespace korvane
