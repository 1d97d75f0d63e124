#include "canvas/dash_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "canvas/path_geometry.h"
#include "ui/kit/frame_threads.h"
#include "ui/kit/premultiplied.h"

namespace korvane {

namespace {

// The share of a one-pixel box centred `d` from the centre line that a line `halfWidth` to
// either side covers: what an antialiasing rasterizer gives a straight edge.
inline float coverage(float d, float halfWidth) {
  return std::min(d + 0.5f, halfWidth) - std::max(d - 0.5f, -halfWidth);
}

inline std::uint32_t alpha(float d, float halfWidth) {
  const float cov = coverage(d, halfWidth);
  return cov <= 0 ? 0 : static_cast<std::uint32_t>(std::min(cov, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

DashTrack buildDashTrack(std::span<const QPointF> pts, double halfWidth, QRect clip) {
  DashTrack track;
  track.halfWidth = halfWidth;
  constexpr double kFarAlong = std::numeric_limits<double>::infinity();
  track.startAt = -kFarAlong;
  track.endAt = kFarAlong;
  const double reach = halfWidth + 0.5;
  // The stretches that pixels of the clip can reach; a chord cut at the rectangle runs on past
  // the clip by more than the stroke reaches.
  const double margin = reach + 1;
  const std::vector<PolylinePiece> pieces =
      piecesWithin(pts, QRectF(clip).adjusted(-margin, -margin, margin, margin));
  if (pieces.empty()) return track;
  track.base = pieces.front().start;
  auto boxOf = [&](std::span<const QPointF> span) {
    double x0 = span[0].x(), x1 = x0, y0 = span[0].y(), y1 = y0;
    for (const QPointF& q : span) {
      x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
      y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
    }
    const double left = std::max(std::floor(x0 - reach), double(clip.left()));
    const double top = std::max(std::floor(y0 - reach), double(clip.top()));
    const double right = std::min(std::ceil(x1 + reach), double(clip.right()));
    const double bottom = std::min(std::ceil(y1 + reach), double(clip.bottom()));
    if (!(left <= right && top <= bottom)) return QRect();
    return QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                 QPoint(static_cast<int>(right), static_cast<int>(bottom)));
  };
  QRect box;
  for (const PolylinePiece& piece : pieces) box |= boxOf(piece.points);
  if (box.isEmpty()) return track;

  // The nearest chord of every pixel in the box, by squared distance.
  const int w = box.width();
  const auto cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(box.height());
  constexpr float kFar = std::numeric_limits<float>::infinity();
  // Kept between calls (a wire's box within the view at most) and left all far again, so a
  // rebuild of every wire while the view pans touches only the cells near each curve.
  thread_local std::vector<float> best, along, across;
  thread_local std::vector<std::uint32_t> touched;
  if (best.size() < cells) {
    best.assign(cells, kFar);
    along.resize(cells);
    across.resize(cells);
  }
  touched.clear();
  const double reach2 = reach * reach;
  std::vector<double> at;
  for (const PolylinePiece& piece : pieces) {
    const std::vector<QPointF>& points = piece.points;
    if (points.size() < 2) continue;
    at.assign(points.size(), piece.start - track.base);
    for (std::size_t i = 1; i < points.size(); ++i) {
      const QPointF d = points[i] - points[i - 1];
      at[i] = at[i - 1] + std::hypot(d.x(), d.y());
    }
    if (piece.first) track.startAt = at.front();
    if (piece.last) track.endAt = at.back();
    const std::size_t last = points.size() - 2;
    for (std::size_t i = 0; i <= last; ++i) {
      const QPointF p0 = points[i];
      const QPointF d = points[i + 1] - p0;
      const double len = at[i + 1] - at[i];
      if (!(len > 0)) continue;
      const double tx = d.x() / len, ty = d.y() / len;
      const QRect chord = boxOf(std::span(points).subspan(i, 2));
      for (int y = chord.top(); y <= chord.bottom(); ++y) {
        const double ry = y + 0.5 - p0.y();
        std::size_t cell =
            static_cast<std::size_t>(y - box.top()) * w + (chord.left() - box.left());
        for (int x = chord.left(); x <= chord.right(); ++x, ++cell) {
          const double rx = x + 0.5 - p0.x();
          const double proj = rx * tx + ry * ty;
          const double perp = std::abs(ry * tx - rx * ty);
          // Past a stretch's ends the chord runs on, so the caps there (or the curve beyond the
          // clip) are measured along it.
          double q = proj;
          if (i != 0) q = std::max(q, 0.0);
          if (i != last) q = std::min(q, len);
          const double off = proj - std::clamp(proj, 0.0, len);
          const double dist2 = off * off + perp * perp;
          if (!(dist2 < reach2) || !(dist2 < best[cell])) continue;
          if (best[cell] == kFar) touched.push_back(static_cast<std::uint32_t>(cell));
          best[cell] = static_cast<float>(dist2);
          along[cell] = static_cast<float>(at[i] + q);
          across[cell] = static_cast<float>(q == proj ? perp : std::sqrt(dist2));
        }
      }
    }
  }
  const QPoint origin = box.topLeft() - clip.topLeft();
  track.tilesAcross = (clip.width() + kDashTile - 1) / kDashTile;
  struct Found {
    std::uint32_t tile;
    std::uint16_t cell;
    float along, across;
  };
  std::vector<Found> found;
  found.reserve(touched.size());
  // In the order the chords found them, which keeps a tile's pixels near one another.
  int x0 = w, x1 = -1, y0 = box.height(), y1 = -1;
  for (const std::uint32_t cell : touched) {
    const int x = static_cast<int>(cell % w), y = static_cast<int>(cell / w);
    const int cx = origin.x() + x, cy = origin.y() + y;
    found.push_back(
        {static_cast<std::uint32_t>(cy / kDashTile * track.tilesAcross + cx / kDashTile),
         static_cast<std::uint16_t>((cy % kDashTile) * kDashTile + cx % kDashTile), along[cell],
         across[cell]});
    best[cell] = kFar;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (x1 >= 0) track.bounds = QRect(QPoint(x0, y0), QPoint(x1, y1)).translated(origin);
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& u, const Found& v) { return u.tile < v.tile; });
  const std::size_t n = found.size();
  track.along.reserve(n), track.across.reserve(n), track.cell.reserve(n);
  track.nearEnd.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Found& t = found[i];
    if (i == 0 || t.tile != found[i - 1].tile) {
      track.tiles.push_back({t.tile, static_cast<std::uint32_t>(i), 0});
    }
    track.along.push_back(t.along);
    track.across.push_back(t.across);
    track.cell.push_back(t.cell);
    track.nearEnd.push_back(t.along < track.startAt + reach || t.along > track.endAt - reach ? 1
                                                                                             : 0);
    track.tiles.back().end = static_cast<std::uint32_t>(i + 1);
  }
  return track;
}

namespace {

// A colour at every coverage, premultiplied: shared by the strokes of one colour.
using CoverageShades = std::array<std::uint32_t, 256>;

CoverageShades shadesOf(std::uint32_t premul) {
  CoverageShades shades;
  for (std::uint32_t a = 0; a < 256; ++a) shades[a] = byteMul(premul, a);
  return shades;
}

// What one stroke needs per pixel, worked out once a frame.
class StrokeBlend {
 public:
  StrokeBlend(const DashStroke& stroke, const CoverageShades& shades)
      : track_(*stroke.track), shades_(shades) {
    on_ = std::max(stroke.pattern[0], 0.0);
    period_ = on_ + std::max(stroke.pattern[1], 0.0);
    solid_ = !(period_ > 0) || !std::isfinite(period_);
    // Where a dash starts, from the track's base: remainders of each part, which are exact
    // however far along the curve the base lies.
    const double offset = std::isfinite(stroke.offset) ? stroke.offset : 0;
    start_ =
        solid_ ? 0 : -floorMod(floorMod(offset, period_) + floorMod(track_.base, period_), period_);
    reach_ = track_.halfWidth + 0.5;
    // Away from the ends the pattern is plainly periodic: the phase within a period, taken from
    // a shifted origin that keeps it positive so truncation floors.
    fOn_ = static_cast<float>(solid_ ? 1 : on_);
    fPeriod_ = static_cast<float>(solid_ ? 1 : period_);
    shift_ = static_cast<float>(solid_ ? 0 : period_ * std::ceil(reach_ / period_ + 1) - start_);
    hw_ = static_cast<float>(track_.halfWidth);
  }

  // Blends the pixels [begin, end) into a tile.
  void blend(std::uint32_t* tile, std::uint32_t begin, std::uint32_t end,
             std::vector<std::uint8_t>& alphas) const {
    const std::uint32_t count = end - begin;
    alphas.resize(count + 4);
    periodicAlphas(track_.along.data() + begin, track_.across.data() + begin, count, alphas.data());
    const std::uint8_t* nearEnd = track_.nearEnd.data() + begin;
    std::uint8_t* cover = alphas.data();
    for (std::uint32_t k = 0; k < count; ++k) {
      if (solid_ || nearEnd[k]) {
        cover[k] = static_cast<std::uint8_t>(
            alphaNearEnds(track_.along[begin + k], track_.across[begin + k]));
      }
    }
    const std::uint16_t* cells = track_.cell.data() + begin;
    const std::uint32_t* shade = shades_.data();
    // The colour at each pixel's coverage over what the tile holds there. No pixel repeats
    // within one stroke's run, so four at a time are read, blended and written back.
    std::uint32_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(0x80);
    // Each 16-bit channel times its pixel's factor (0..255) / 255, rounded as byteMul() does.
    auto times = [&](__m128i channels, __m128i factors) {
      const __m128i t = _mm_mullo_epi16(channels, factors);
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    for (; k + 4 <= count; k += 4) {
      std::uint32_t four;
      std::memcpy(&four, cover + k, 4);
      if (four == 0) continue;  // between two dashes
      std::uint32_t* at[4] = {tile + cells[k], tile + cells[k + 1], tile + cells[k + 2],
                              tile + cells[k + 3]};
      const __m128i src = _mm_setr_epi32(
          static_cast<int>(shade[cover[k]]), static_cast<int>(shade[cover[k + 1]]),
          static_cast<int>(shade[cover[k + 2]]), static_cast<int>(shade[cover[k + 3]]));
      const __m128i dst = _mm_setr_epi32(static_cast<int>(*at[0]), static_cast<int>(*at[1]),
                                         static_cast<int>(*at[2]), static_cast<int>(*at[3]));
      // 255 less the colour's alpha, in both 16-bit halves of each pixel's lane.
      const __m128i rest = _mm_sub_epi32(full, _mm_srli_epi32(src, 24));
      const __m128i rest2 = _mm_or_si128(rest, _mm_slli_epi32(rest, 16));
      const __m128i low = times(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi32(rest2, rest2));
      const __m128i high = times(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi32(rest2, rest2));
      alignas(16) std::uint32_t out[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(out),
                      _mm_add_epi32(src, _mm_packus_epi16(low, high)));
      for (int j = 0; j < 4; ++j) *at[j] = out[j];
    }
#endif
    for (; k < count; ++k) {
      const std::uint32_t a = cover[k];
      if (a == 0) continue;
      std::uint32_t& dst = tile[cells[k]];
      dst = sourceOver(shade[a], dst);
    }
  }

 private:
  // The coverage of each pixel by the nearest dash of the endless pattern.
  void periodicAlphas(const float* along, const float* across, std::uint32_t count,
                      std::uint8_t* out) const {
    std::uint32_t k = 0;
#if defined(__SSE2__)
    const __m128 shift = _mm_set1_ps(shift_), period = _mm_set1_ps(fPeriod_);
    const __m128 inverse = _mm_set1_ps(1.0f / fPeriod_), on = _mm_set1_ps(fOn_);
    const __m128 hw = _mm_set1_ps(hw_), minusHw = _mm_set1_ps(-hw_), half = _mm_set1_ps(0.5f);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), full = _mm_set1_ps(255.0f);
    for (; k + 4 <= count; k += 4) {
      __m128 u = _mm_add_ps(_mm_loadu_ps(along + k), shift);
      u = _mm_sub_ps(u,
                     _mm_mul_ps(period, _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(u, inverse)))));
      const __m128 gap = _mm_max_ps(zero, _mm_min_ps(_mm_sub_ps(u, on), _mm_sub_ps(period, u)));
      const __m128 n = _mm_loadu_ps(across + k);
      const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(gap, gap), _mm_mul_ps(n, n)));
      __m128 cov =
          _mm_sub_ps(_mm_min_ps(_mm_add_ps(d, half), hw), _mm_max_ps(_mm_sub_ps(d, half), minusHw));
      cov = _mm_min_ps(_mm_max_ps(cov, zero), one);
      const __m128i a = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(cov, full), half));
      alignas(16) std::int32_t lanes[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), a);
      for (int j = 0; j < 4; ++j) out[k + j] = static_cast<std::uint8_t>(lanes[j]);
    }
#endif
    for (; k < count; ++k) {
      float u = along[k] + shift_;
      u -= fPeriod_ * std::floor(u / fPeriod_);
      const float gap = std::max(0.0f, std::min(u - fOn_, fPeriod_ - u));
      out[k] = static_cast<std::uint8_t>(alpha(std::sqrt(gap * gap + across[k] * across[k]), hw_));
    }
  }

  // Near the ends, where the dashes are cut to the curve: the distance along it to the nearest
  // drawn piece.
  std::uint32_t alphaNearEnds(float along, float across) const {
    const double s = along, from = track_.startAt, to = track_.endAt;
    double gap = std::numeric_limits<double>::infinity();
    if (solid_) {
      gap = std::max({from - s, 0.0, s - to});
    } else {
      // The dashes that start within reach, counted in periods (whole numbers kept as doubles).
      const double first = std::floor((s - reach_ - start_) / period_);
      const double last = std::floor((s + reach_ - start_) / period_);
      for (double k = first; k <= last && k - first < 1024; ++k) {
        const double a = std::max(start_ + k * period_, from);
        const double b = std::min(start_ + k * period_ + on_, to);
        if (b > a) gap = std::min(gap, std::max({a - s, 0.0, s - b}));
      }
    }
    if (!(gap < reach_)) return 0;
    return alpha(static_cast<float>(std::sqrt(gap * gap + double(across) * across)), hw_);
  }

  const DashTrack& track_;
  const CoverageShades& shades_;
  double on_, period_, start_, reach_;
  bool solid_;
  float fOn_, fPeriod_, shift_, hw_;
};

}  // namespace

namespace {

struct DashJob {
  std::uint32_t tile, stroke, begin, end;
};

// Each stroke's blender and every stroke's runs over the tiles the view shows, in tile order.
struct DashJobs {
  std::vector<DashJob> jobs;
  std::vector<StrokeBlend> blends;
  std::vector<std::pair<std::uint32_t, std::unique_ptr<CoverageShades>>> shades;
  int across = 0;
};

void gatherJobs(std::span<const DashStroke> strokes, QRect visible, DashJobs& out) {
  out.blends.reserve(strokes.size());
  // Wires flow in a few colours.
  auto shadesFor = [&](QRgb color) -> const CoverageShades& {
    const std::uint32_t premul = qPremultiply(color);
    for (const auto& [of, table] : out.shades) {
      if (of == premul) return *table;
    }
    out.shades.emplace_back(premul, std::make_unique<CoverageShades>(shadesOf(premul)));
    return *out.shades.back().second;
  };
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    const DashTrack& track = *strokes[i].track;
    out.blends.emplace_back(strokes[i], shadesFor(strokes[i].color));
    if (!track.tiles.empty()) out.across = track.tilesAcross;
    for (const DashTrack::Span& span : track.tiles) {
      if (!visible.isEmpty()) {
        const QRect tileRect(static_cast<int>(span.tile % track.tilesAcross) * kDashTile,
                             static_cast<int>(span.tile / track.tilesAcross) * kDashTile, kDashTile,
                             kDashTile);
        if (!tileRect.intersects(visible)) continue;
      }
      out.jobs.push_back({span.tile, static_cast<std::uint32_t>(i), span.begin, span.end});
    }
  }
  // Stable: within a tile the strokes stay in their order.
  std::stable_sort(out.jobs.begin(), out.jobs.end(),
                   [](const DashJob& u, const DashJob& v) { return u.tile < v.tile; });
}

// Blends the jobs [from, to), which begin and end at a tile's first job, a tile at a time.
void blendJobs(const DashJobs& all, std::size_t from, std::size_t to, QSize clip,
               const std::function<void(const QImage&, QPoint)>& draw) {
  QImage tile(kDashTile, kDashTile, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  auto* bits = reinterpret_cast<std::uint32_t*>(tile.bits());
  std::vector<std::uint8_t> alphas;
  for (std::size_t i = from; i < to;) {
    const std::uint32_t index = all.jobs[i].tile;
    for (; i < to && all.jobs[i].tile == index; ++i) {
      all.blends[all.jobs[i].stroke].blend(bits, all.jobs[i].begin, all.jobs[i].end, alphas);
    }
    const QPoint at(static_cast<int>(index % all.across) * kDashTile,
                    static_cast<int>(index / all.across) * kDashTile);
    const int w = std::min(kDashTile, clip.width() - at.x());
    const int h = std::min(kDashTile, clip.height() - at.y());
    draw(QImage(tile.constBits(), w, h, tile.bytesPerLine(), QImage::Format_ARGB32_Premultiplied),
         at);
    std::fill(bits, bits + kDashTile * kDashTile, 0u);
  }
}

}  // namespace

void blendDashTiles(std::span<const DashStroke> strokes, QSize clip,
                    const std::function<void(const QImage&, QPoint)>& draw, QRect visible) {
  DashJobs all;
  gatherJobs(strokes, visible, all);
  if (!all.jobs.empty()) blendJobs(all, 0, all.jobs.size(), clip, draw);
}

int blendDashTilesInParts(std::span<const DashStroke> strokes, QSize clip,
                          const std::function<void(const QImage&, QPoint, int)>& draw, int parts,
                          QRect visible) {
  DashJobs all;
  gatherJobs(strokes, visible, all);
  if (all.jobs.empty()) return 0;
  std::size_t pixels = 0;
  for (const DashJob& job : all.jobs) pixels += job.end - job.begin;
  parts = std::clamp(parts, 1, frameParts());
  if (pixels < std::size_t{kLeastPartPixels}) parts = 1;
  // Cut where a tile begins, so that each part holds about its share of the pixels.
  std::vector<std::size_t> cuts{0};
  std::size_t sum = 0;
  for (std::size_t i = 0; i < all.jobs.size() && static_cast<int>(cuts.size()) < parts; ++i) {
    if (i > 0 && all.jobs[i].tile != all.jobs[i - 1].tile &&
        sum * static_cast<std::size_t>(parts) >= pixels * cuts.size()) {
      cuts.push_back(i);
    }
    sum += all.jobs[i].end - all.jobs[i].begin;
  }
  cuts.push_back(all.jobs.size());
  const int used = static_cast<int>(cuts.size()) - 1;
  runInParts(used, [&](int part) {
    blendJobs(all, cuts[static_cast<std::size_t>(part)], cuts[static_cast<std::size_t>(part) + 1],
              clip, [&](const QImage& tile, QPoint at) { draw(tile, at, part); });
  });
  return used;
}

}  // namespace korvane
