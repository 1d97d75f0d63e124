#include "ui/theme/box_blur.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <random>
#include <vector>

namespace korvane {
namespace {

TEST(BoxBlur, SpreadsAndKeepsTheTotal) {
  QImage image(41, 41, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  for (int y = 16; y <= 24; ++y) {
    for (int x = 16; x <= 24; ++x) image.setPixel(x, y, qRgba(0, 0, 255, 255));
  }
  boxBlur(image, 4);
  long total = 0;
  for (int y = 0; y < 41; ++y) {
    for (int x = 0; x < 41; ++x) total += qAlpha(image.pixel(x, y));
  }
  // Rounding in each of six passes moves a little; the block spreads symmetrically.
  EXPECT_NEAR(total, 81 * 255, 81 * 255 * 0.03);
  EXPECT_GT(qAlpha(image.pixel(10, 20)), 0);
  EXPECT_EQ(qAlpha(image.pixel(15, 20)), qAlpha(image.pixel(25, 20)));
  EXPECT_EQ(qAlpha(image.pixel(20, 15)), qAlpha(image.pixel(20, 25)));
  EXPECT_GT(qAlpha(image.pixel(20, 20)), qAlpha(image.pixel(24, 20)));
}

TEST(BoxBlur, BoxesAddUpToTheGaussiansSpread) {
  // Three boxes of widths w blur with a variance of the sum of (w² - 1) / 12: that of the Gaussian.
  for (const double sigma : {0.8, 2.0, 4.0, 7.5, 16.0}) {
    double variance = 0;
    for (const int w : boxesForGauss(sigma)) {
      EXPECT_EQ(w % 2, 1) << sigma;
      variance += (double(w) * w - 1) / 12;
    }
    EXPECT_NEAR(variance, sigma * sigma, 0.2 * sigma * sigma + 0.5) << sigma;
  }
}

// Three box passes the slow way: every window summed afresh and divided, rounding half up.
QImage slowBoxBlur(QImage image, double sigma) {
  const int w = image.width();
  const int h = image.height();
  for (const int box : boxesForGauss(sigma)) {
    const int r = (box - 1) / 2;
    if (r <= 0) continue;
    for (const bool rows : {true, false}) {
      const QImage from = image.copy();
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          int sum[4] = {0, 0, 0, 0};
          for (int d = -r; d <= r; ++d) {
            const int sx = rows ? x + d : x;
            const int sy = rows ? y : y + d;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const QRgb c = reinterpret_cast<const QRgb*>(from.constScanLine(sy))[sx];
            sum[0] += qAlpha(c), sum[1] += qRed(c), sum[2] += qGreen(c), sum[3] += qBlue(c);
          }
          auto ch = [&](int k) { return (sum[k] + box / 2) / box; };
          reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgba(ch(1), ch(2), ch(3), ch(0));
        }
      }
    }
  }
  return image;
}

TEST(BoxBlur, EveryWayOfSharingTheLinesGivesTheSlowSumsPixels) {
  // Widths up to about 150 put channel sums near their largest; shared lines must not differ.
  std::mt19937 random(4207);
  QImage image(150, 96, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const int a = int(random() % 256);
      const int level = a == 0 ? 0 : int(random() % unsigned(a + 1));
      image.setPixel(x, y, qRgba(level, level / 2, a, a));
    }
  }
  image.setPixel(10, 10, qRgba(255, 255, 255, 255));
  for (const double sigma : {1.2, 5.0, 40.0}) {
    const QImage want = slowBoxBlur(image, sigma);
    for (const int parts : {1, 2, 4}) {
      QImage got = image.copy();
      boxBlur(got, sigma, parts);
      EXPECT_EQ(got, want) << "sigma " << sigma << ", parts " << parts;
    }
  }
}

}  // namespace
}  // namespace korvane
