#include "ui/theme/app_shell_theme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "ui/theme/box_blur.h"
#include "ui/theme/tokens.h"

namespace korvane {

double BoxShadow::sigma() const { return blur > 0 ? blur * 0.57735 + 0.5 : 0.0; }

namespace {

// A Gaussian is gone to under half a percent past three standard deviations.
int blurReach(double sigmaPx) { return sigmaPx > 0 ? int(std::ceil(3 * sigmaPx)) : 0; }

// The blurred shadow of a `w` × `h` rounded rectangle, with `reach` pixels around it: the
// shape's coverage is blurred at full strength, then takes the colour's alpha, so that a faint
// shadow keeps every step of its falloff.
QImage blurredRoundedRect(int w, int h, double radius, double sigma, int reach, QColor color) {
  QImage mask(w + 2 * reach, h + 2 * reach, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(reach, reach, w, h), radius, radius);
  }
  boxBlur(mask, sigma);
  const double baseAlpha = color.alphaF();
  for (int y = 0; y < mask.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < mask.width(); ++x) {
      QColor c = color;
      c.setAlphaF(qAlpha(line[x]) / 255.0 * baseAlpha);
      line[x] = qPremultiply(c.rgba());
    }
  }
  return mask;
}

using ShadowKey = std::tuple<QRgb, double, double, int, int>;  // colour, sigma, radius, w, h

const QImage& cachedShadow(const ShadowKey& key, int reach) {
  static std::map<ShadowKey, QImage> cache;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() > 64) cache.clear();  // sizes of cards seen recently; a bound, not a policy
  const auto& [rgba, sigma, radius, w, h] = key;
  return cache[key] = blurredRoundedRect(w, h, radius, sigma, reach, QColor::fromRgba(rgba));
}

// Splits 0..full into the slices [0, edge), one stretchable pixel, and the rest; the target
// gives the stretch its remaining length.
struct Slice {
  int src, srcLen, dst, dstLen;
};
std::vector<Slice> slices(int full, int target, int edge) {
  if (full == target) return {{0, full, 0, full}};
  return {{0, edge, 0, edge},
          {edge, 1, edge, target - 2 * edge},
          {edge + 1, full - edge - 1, target - edge, full - edge - 1}};
}

}  // namespace

QMarginsF BoxShadow::reach(double scale) const {
  const double r = blurReach(sigma() * scale) + spread * scale;
  const double dx = offset.x() * scale;
  const double dy = offset.y() * scale;
  return {std::max(0.0, r - dx), std::max(0.0, r - dy), std::max(0.0, r + dx),
          std::max(0.0, r + dy)};
}

namespace AppShellTheme {
const BoxShadow& shadowElegant() {
  static const BoxShadow s{tokens::withOpacity(tokens::kBrandBlue, 0.40), {0, 20}, 50, -20};
  return s;
}
const BoxShadow& shadowTileHover() {
  static const BoxShadow s{tokens::withOpacity(tokens::kBrandBlue, 0.15), {0, 8}, 20, -6};
  return s;
}
const BoxShadow& shadowGlow() {
  static const BoxShadow s{tokens::withOpacity(tokens::kSkyBlue, 0.45), {0, 0}, 40, 0};
  return s;
}
const BoxShadow& shadowSm() {
  static const BoxShadow s{tokens::withOpacity(tokens::kInk, 0.05), {0, 1}, 2, 0};
  return s;
}
}  // namespace AppShellTheme

void paintBoxShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow,
                    double scale) {
  const double spread = shadow.spread * scale;
  const QRectF shape =
      box.translated(shadow.offset * scale).adjusted(-spread, -spread, spread, spread);
  if (shape.width() <= 0 || shape.height() <= 0 || shadow.color.alpha() == 0) return;
  const QRect target(int(std::round(shape.x())), int(std::round(shape.y())),
                     std::max(1, int(std::round(shape.width()))),
                     std::max(1, int(std::round(shape.height()))));
  const double sigma = shadow.sigma() * scale;
  const int reach = blurReach(sigma);
  const double r = std::min({radius * scale, target.width() / 2.0, target.height() / 2.0});
  // Away from the corners every row (column) of the blurred shape is the same, so one tile with
  // a single middle pixel stretches to any size.
  const int core = int(std::ceil(r)) + reach;
  const int tileW = std::min(target.width(), 2 * core + 1);
  const int tileH = std::min(target.height(), 2 * core + 1);
  const QImage& tile = cachedShadow({shadow.color.rgba(), sigma, r, tileW, tileH}, reach);

  const QPoint origin = target.topLeft() - QPoint(reach, reach);
  const auto xs = slices(tile.width(), target.width() + 2 * reach, reach + core);
  const auto ys = slices(tile.height(), target.height() + 2 * reach, reach + core);
  for (const auto& sy : ys) {
    for (const auto& sx : xs) {
      if (sx.dstLen <= 0 || sy.dstLen <= 0) continue;
      painter.drawImage(QRect(origin.x() + sx.dst, origin.y() + sy.dst, sx.dstLen, sy.dstLen), tile,
                        QRect(sx.src, sy.src, sx.srcLen, sy.srcLen));
    }
  }
}

}  // namespace korvane
