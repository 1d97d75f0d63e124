#include "canvas/dash_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "canvas/path_geometry.h"

namespace korvane {

namespace {

// Each channel of a premultiplied pixel times a/255, rounded.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xff00ffu) * a;
  t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return x | t;
}

// The share of a one-pixel box centred `d` from the centre line that a line `halfWidth` to
// either side covers: what an antialiasing rasterizer gives a straight edge.
inline float coverage(float d, float halfWidth) {
  return std::min(d + 0.5f, halfWidth) - std::max(d - 0.5f, -halfWidth);
}

}  // namespace

DashTrack buildDashTrack(std::span<const QPointF> pts, double halfWidth, QRect clip) {
  DashTrack track;
  track.halfWidth = halfWidth;
  if (pts.size() < 2) return track;
  std::vector<double> at(pts.size(), 0.0);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    at[i] = at[i - 1] + std::hypot(pts[i].x() - pts[i - 1].x(), pts[i].y() - pts[i - 1].y());
  }
  track.length = at.back();
  const double reach = halfWidth + 0.5;
  auto boxOf = [&](std::span<const QPointF> span) {
    double x0 = span[0].x(), x1 = x0, y0 = span[0].y(), y1 = y0;
    for (const QPointF& q : span) {
      x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
      y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
    }
    return QRect(QPoint(static_cast<int>(std::floor(x0 - reach)),
                        static_cast<int>(std::floor(y0 - reach))),
                 QPoint(static_cast<int>(std::ceil(x1 + reach)),
                        static_cast<int>(std::ceil(y1 + reach)))) &
           clip;
  };
  const QRect box = boxOf(pts);
  if (box.isEmpty()) return track;

  // The nearest chord of every pixel in the box, by squared distance.
  const int w = box.width();
  const auto cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(box.height());
  constexpr float kFar = std::numeric_limits<float>::infinity();
  std::vector<float> best(cells, kFar), along(cells), across(cells);
  const double reach2 = reach * reach;
  const std::size_t last = pts.size() - 2;
  for (std::size_t i = 0; i <= last; ++i) {
    const QPointF p0 = pts[i];
    const QPointF d = pts[i + 1] - p0;
    const double len = at[i + 1] - at[i];
    if (!(len > 0)) continue;
    const double tx = d.x() / len, ty = d.y() / len;
    const QRect chord = boxOf(pts.subspan(i, 2));
    for (int y = chord.top(); y <= chord.bottom(); ++y) {
      const double ry = y + 0.5 - p0.y();
      std::size_t cell = static_cast<std::size_t>(y - box.top()) * w + (chord.left() - box.left());
      for (int x = chord.left(); x <= chord.right(); ++x, ++cell) {
        const double rx = x + 0.5 - p0.x();
        const double proj = rx * tx + ry * ty;
        const double perp = std::abs(ry * tx - rx * ty);
        // Past the curve's ends the chord runs on, so the caps there are measured along it.
        double q = proj;
        if (i != 0) q = std::max(q, 0.0);
        if (i != last) q = std::min(q, len);
        const double off = proj - std::clamp(proj, 0.0, len);
        const double dist2 = off * off + perp * perp;
        if (dist2 >= reach2 || dist2 >= best[cell]) continue;
        best[cell] = static_cast<float>(dist2);
        along[cell] = static_cast<float>(at[i] + q);
        across[cell] = static_cast<float>(q == proj ? perp : std::sqrt(dist2));
      }
    }
  }
  const QPoint origin = box.topLeft() - clip.topLeft();
  track.texels.reserve(cells / 2);
  int x0 = w, x1 = -1, y0 = box.height(), y1 = -1;
  for (int y = 0; y < box.height(); ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t cell = static_cast<std::size_t>(y) * w + x;
      if (best[cell] == kFar) continue;
      track.texels.push_back({static_cast<std::uint16_t>(origin.x() + x),
                              static_cast<std::uint16_t>(origin.y() + y), along[cell],
                              across[cell]});
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (x1 >= 0) track.bounds = QRect(QPoint(x0, y0), QPoint(x1, y1)).translated(origin);
  return track;
}

void blendDashes(QImage& layer, const DashTrack& track, QRgb color, std::array<double, 2> pattern,
                 double offset) {
  if (track.texels.empty()) return;
  const double on = std::max(pattern[0], 0.0);
  const double period = on + std::max(pattern[1], 0.0);
  const bool solid = !(period > 0);
  const double start = solid ? 0 : -floorMod(offset, period);
  const double length = track.length;
  const auto hw = static_cast<float>(track.halfWidth);
  const double reach = track.halfWidth + 0.5;
  const std::uint32_t premul = qPremultiply(color);
  auto* bits = reinterpret_cast<std::uint32_t*>(layer.bits());
  const auto stride = static_cast<std::size_t>(layer.bytesPerLine() / 4);

  // The distance along the curve from s to the nearest drawn piece, cut to the curve; infinite
  // when none is near.
  auto gapNearEnds = [&](double s) -> double {
    if (solid) return std::max({-s, 0.0, s - length});
    double gap = std::numeric_limits<double>::infinity();
    const auto first = static_cast<long long>(std::floor((s - reach - start) / period));
    const auto lastK = static_cast<long long>(std::floor((s + reach - start) / period));
    for (long long k = first; k <= lastK; ++k) {
      const double a = std::max(start + static_cast<double>(k) * period, 0.0);
      const double b = std::min(start + static_cast<double>(k) * period + on, length);
      if (b > a) gap = std::min(gap, std::max({a - s, 0.0, s - b}));
    }
    return gap;
  };
  // Away from the ends the pattern is plainly periodic: the phase within a period, taken from a
  // shifted origin that keeps it positive so truncation floors.
  const auto fOn = static_cast<float>(on);
  const auto fPeriod = static_cast<float>(solid ? 1 : period);
  const float inverse = 1.0f / fPeriod;
  const auto shift = static_cast<float>(solid ? 0 : period * std::ceil(reach / period + 1) - start);
  const auto fReach = static_cast<float>(reach);
  const auto innerEnd = static_cast<float>(length - reach);

  for (const DashTexel& t : track.texels) {
    float gap;
    if (!solid && t.along >= fReach && t.along <= innerEnd) {
      float u = t.along + shift;
      u -= fPeriod * static_cast<float>(static_cast<int>(u * inverse));
      gap = u <= fOn ? 0.0f : std::min(u - fOn, fPeriod - u);
    } else {
      gap = static_cast<float>(gapNearEnds(t.along));
    }
    if (!(gap < fReach)) continue;
    const float d = gap > 0 ? std::sqrt(gap * gap + t.across * t.across) : t.across;
    const float cov = coverage(d, hw);
    if (cov <= 0) continue;
    const auto a = static_cast<std::uint32_t>(std::min(cov, 1.0f) * 255.0f + 0.5f);
    const std::uint32_t src = byteMul(premul, a);
    std::uint32_t& dst = bits[t.y * stride + t.x];
    dst = src + byteMul(dst, 255 - qAlpha(src));
  }
}

void clearDashes(QImage& layer, const DashTrack& track) {
  auto* bits = reinterpret_cast<std::uint32_t*>(layer.bits());
  const auto stride = static_cast<std::size_t>(layer.bytesPerLine() / 4);
  for (const DashTexel& t : track.texels) bits[t.y * stride + t.x] = 0;
}

}  // namespace korvane
