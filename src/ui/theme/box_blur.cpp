#include "ui/theme/box_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace korvane {

std::array<int, 3> boxesForGauss(double sigma) {
  constexpr int n = 3;
  const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const double mIdeal =
      (12 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4);
  const int m = static_cast<int>(std::lround(mIdeal));
  std::array<int, 3> sizes{};
  for (int i = 0; i < n; ++i) sizes[static_cast<std::size_t>(i)] = i < m ? wl : wu;
  return sizes;
}

namespace {

// One box pass over `count` pixels `stride` apart, outside pixels counting as transparent.
void boxLine(QRgb* px, int count, int stride, int radius, std::vector<std::array<int, 4>>& sums) {
  sums.assign(static_cast<std::size_t>(count) + 1, {0, 0, 0, 0});
  for (int i = 0; i < count; ++i) {
    const QRgb c = px[i * stride];
    auto& s = sums[static_cast<std::size_t>(i) + 1];
    const auto& prev = sums[static_cast<std::size_t>(i)];
    s = {prev[0] + qAlpha(c), prev[1] + qRed(c), prev[2] + qGreen(c), prev[3] + qBlue(c)};
  }
  const int width = 2 * radius + 1;
  for (int i = 0; i < count; ++i) {
    const auto& hi = sums[static_cast<std::size_t>(std::min(count, i + radius + 1))];
    const auto& lo = sums[static_cast<std::size_t>(std::max(0, i - radius))];
    auto ch = [&](int k) { return (hi[k] - lo[k] + width / 2) / width; };
    px[i * stride] = qRgba(ch(1), ch(2), ch(3), ch(0));
  }
}

}  // namespace

void boxBlur(QImage& image, double sigma) {
  if (!(sigma > 0.3) || image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  const int w = image.width();
  const int h = image.height();
  const int stride = static_cast<int>(image.bytesPerLine() / 4);
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  std::vector<std::array<int, 4>> sums;
  for (int box : boxesForGauss(sigma)) {
    const int radius = (box - 1) / 2;
    if (radius <= 0) continue;
    for (int y = 0; y < h; ++y) boxLine(bits + y * stride, w, 1, radius, sums);
    for (int x = 0; x < w; ++x) boxLine(bits + x, h, stride, radius, sums);
  }
}

}  // namespace korvane
