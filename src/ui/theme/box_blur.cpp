#include "ui/theme/box_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/kit/frame_threads.h"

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

// Fewer lines than this a part are not worth a thread.
constexpr int kLinesAPart = 32;

// Rounded division by a box's width, as a multiply and a shift: exact while the sum stays below
// 2^32 / width, which 256 × width does for any width under 4,096.
struct RoundedDivide {
  explicit RoundedDivide(int width)
      : width(width), half(width / 2), inverse((std::uint64_t{1} << 32) / unsigned(width) + 1) {}
  int operator()(int sum) const {
    return width < 4096 ? int((std::uint64_t(unsigned(sum + half)) * inverse) >> 32)
                        : (sum + half) / width;
  }
  int width;
  int half;
  std::uint64_t inverse;
};

// One box pass over `count` pixels `stride` apart, outside pixels counting as transparent.
void boxLine(QRgb* px, int count, int stride, int radius, std::vector<std::array<int, 4>>& sums) {
  sums.assign(static_cast<std::size_t>(count) + 1, {0, 0, 0, 0});
  for (int i = 0; i < count; ++i) {
    const QRgb c = px[i * stride];
    auto& s = sums[static_cast<std::size_t>(i) + 1];
    const auto& prev = sums[static_cast<std::size_t>(i)];
    s = {prev[0] + qAlpha(c), prev[1] + qRed(c), prev[2] + qGreen(c), prev[3] + qBlue(c)};
  }
  const RoundedDivide divide(2 * radius + 1);
  for (int i = 0; i < count; ++i) {
    const auto& hi = sums[static_cast<std::size_t>(std::min(count, i + radius + 1))];
    const auto& lo = sums[static_cast<std::size_t>(std::max(0, i - radius))];
    auto ch = [&](int k) { return divide(hi[k] - lo[k]); };
    px[i * stride] = qRgba(ch(1), ch(2), ch(3), ch(0));
  }
}

}  // namespace

void boxBlur(QImage& image, double sigma, int parts) {
  if (!(sigma > 0.3) || image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  const int w = image.width();
  const int h = image.height();
  const int stride = static_cast<int>(image.bytesPerLine() / 4);
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  parts = std::clamp(parts, 1, std::max(1, std::min(w, h) / kLinesAPart));
  for (int box : boxesForGauss(sigma)) {
    const int radius = (box - 1) / 2;
    if (radius <= 0) continue;
    // Rows, then columns, each pass cut into runs of whole lines.
    runInRanges(h, parts, [&](int top, int bottom) {
      std::vector<std::array<int, 4>> sums;
      for (int y = top; y < bottom; ++y) boxLine(bits + y * stride, w, 1, radius, sums);
    });
    runInRanges(w, parts, [&](int left, int right) {
      std::vector<std::array<int, 4>> sums;
      for (int x = left; x < right; ++x) boxLine(bits + x, h, stride, radius, sums);
    });
  }
}

}  // namespace korvane
