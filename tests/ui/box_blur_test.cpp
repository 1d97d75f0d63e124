#include "ui/theme/box_blur.h"

#include <gtest/gtest.h>

#include <QImage>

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

}  // namespace
}  // namespace korvane
