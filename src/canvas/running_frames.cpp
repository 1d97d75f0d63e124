// While only the canvas clock moves anything (running, dashes flowing, the view's transform a
// plain scale), everything but the dashes is kept as two pictures of the whole view, the still
// set: what lies under the dashes (over the background, when there is one) and what lies over
// them. A frame takes two steps: it brings the still set up to date, then lays it.
//
// update     taken when                             draws
// ===============================================================================================
// kept       the still set draws as the frame       nothing
// next set   makeNext() made this very view         nothing: the next set becomes the still set
// pan shift  only the view moved, by whole pixels   the strips that come into view (the rest moves)
// none       a new zoom not made yet (progressive;  nothing: the frame lays the preview
//            a tick's new live state may come too)
// redrawn    anything else                          the whole view, by the painter
//
// lay        taken when                             lays
// ===============================================================================================
// kept frame kept frames on, over an opaque         the frame kept by where the dashes stand in
//            background                             their patterns (128 MB at most), composed
//                                                   when first seen (from the last one made,
//                                                   on its dash tiles); while the still set or the
//                                                   tracks change, the kept ones go and the frame
//                                                   is laid as below
// laid       otherwise                              the still set with the dashes between its
//                                                   pictures (the last frame's moved on, while its
//                                                   scene, view and tracks stay)
// preview    a new zoom not made yet                the last zoom's frame, its dashes moving on
//                                                   at the last zoom (only its dash tiles laid
//                                                   again), scaled to the view
//
// The next set is made by makeNext() between frames, a band of rows at a time; a change of live
// state meanwhile makes again only the bands it reaches, any other change drops it. Each change
// of the still set moves its serial on, and where it changed is remembered for a few serials, so
// a cut of it (a panel's backdrop) is taken again only where it changed. Frames that are not
// running (or whose bodies move with the clock) are drawn whole by the painter and stop everything
// here. Every view-sized picture comes from and goes back to one pool.
#include "canvas/running_frames.h"

#include <QPaintEngine>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "canvas/device_pixels.h"
#include "canvas/frame_areas.h"
#include "canvas/paint_tally.h"
#include "canvas/path_geometry.h"
#include "ui/kit/frame_threads.h"

namespace korvane {

namespace {

// Running frames kept by the dashes' phase: a period of the canvas clock's frames (18) with room
// to spare, within a memory budget.
constexpr std::size_t kKeptFramesMost = 24;
constexpr std::size_t kKeptFrameBytes = std::size_t{128} << 20;
constexpr std::int64_t kPhaseSteps = 1000;
// Spare pictures beyond those of the kept frames: a still set and its preview.
constexpr std::size_t kSparePictures = 4;

// The next still pictures are made in bands of whole strips of rows, on the tiles of the
// pictures' painted regions.
constexpr int kStillStrip = StillPicture::kTile;
// A band while the cost of a row is not known yet, or every band without a time limit.
constexpr int kBandStrips = 2;
// Bands grow to the time left, at most to twice the last one and to this many strips: rows cost
// unlike amounts (a row of labels against an empty one), so a band sized by a cheap one's cost
// would take many times its share.
constexpr int kBandStripsMost = 4;

constexpr auto kArgb = QImage::Format_ARGB32_Premultiplied;

// Whether pictures drawn from `before` hold for `after`.
bool drawsAlike(const std::shared_ptr<const Scene>& before,
                const std::shared_ptr<const Scene>& after) {
  if (!before || !after) return false;
  if (before == after) return true;
  const auto changed = changedAreas(before, after);
  return changed && changed->empty();
}

// The view transform moved to the pictures' own origin, the view's top-left device pixel.
QTransform toPicture(const StillSetting& s) {
  return s.toDevice * QTransform::fromTranslate(-s.deviceView.x(), -s.deviceView.y());
}

using LayPart = std::function<void(QPainter& p, const QRect& part)>;

// As layInParts(), cut into bands of rows laid on the frame threads at once where the painter
// reaches a picture in memory one to one (the window's buffer) with nothing of its own to blend
// by. `draw(painter, part)` gets device pixels for coordinates and lays nothing outside the part
// (a draw that could clips to it). Elsewhere the painter lays the parts one by one.
void layInBands(QPainter& p, const QRegion& region, const LayPart& draw) {
  QPaintEngine* engine = p.paintEngine();
  QPaintDevice* target = engine ? engine->paintDevice() : nullptr;
  const QRegion exposed = engine ? engine->systemClip() : QRegion();
  const QRegion parts = exposed.isEmpty() ? region : region & exposed;
  auto* image =
      target && target->devType() == QInternal::Image ? static_cast<QImage*>(target) : nullptr;
  const QRect rows = image ? parts.boundingRect() & image->rect() : QRect();
  const bool inBands = image && engine->type() == QPaintEngine::Raster && image->isDetached() &&
                       image->devicePixelRatio() == 1 && p.opacity() == 1 &&
                       p.compositionMode() == QPainter::CompositionMode_SourceOver &&
                       rows.width() * rows.height() >= kLeastPartPixels;
  if (!inBands) {
    layInParts(p, parts, [&](const QRect& part) { draw(p, part); });
    return;
  }
  // The painter on the buffer only draws: its pixels are written here beside it, not through it.
  const qsizetype line = image->bytesPerLine();
  QImage rowsOf(const_cast<uchar*>(image->constBits()) + rows.top() * line, image->width(),
                rows.height(), line, image->format());
  paintInBands(rowsOf, [&](QPainter& bp, QRect band) {
    bp.translate(0, -rows.top());
    band.translate(0, rows.top());
    for (const QRect& part : parts) {
      const QRect inBand = part & band;
      if (!inBand.isEmpty()) draw(bp, inBand);
    }
  });
}

// Lays the picture down where the paint is let through and it has pixels.
void drawStill(QPainter& p, const StillPicture& still, QPoint topLeft) {
  layInParts(p, still.painted.translated(topLeft), [&](const QRect& part) {
    p.drawImage(part.topLeft(), still.image, part.translated(-topLeft));
  });
}

// With `laid`, the tiles' rectangles within the painter's device are added to it.
void layDashes(QPainter& to, const MovingDashes& dashes, QPoint at,
               std::vector<QRect>* laid = nullptr) {
  blendDashTiles(
      dashes.strokes, dashes.clip,
      [&](const QImage& tile, QPoint corner) {
        to.drawImage(at + corner, tile);
        if (!laid) return;
        const QRect r = QRect(at + corner, tile.size()) &
                        QRect(0, 0, to.device()->width(), to.device()->height());
        if (!r.isEmpty()) laid->push_back(r);
      },
      dashes.seen);
}

// Lays the dashes' tiles onto `frame` from a few threads at once, each through a painter of its
// own on the frame's pixels (taken here, on this thread, so the frame is not shared while they
// work); the tiles of two parts never meet. `lay(painter, tile, corner, r)` lays one tile whose
// part within the frame is `r`, not empty. Returns the rectangles laid. No other painter may be
// active on the frame meanwhile.
template <typename Lay>
std::vector<QRect> layTilesInParts(QImage& frame, const MovingDashes& dashes, QPoint at, Lay lay) {
  const QRect whole = frame.rect();
  uchar* const pixels = frame.bits();
  struct Part {
    std::optional<QImage> frame;
    std::optional<QPainter> painter;
    std::vector<QRect> laid;
  };
  std::array<Part, kDashParts> parts;
  const int used = blendDashTilesInParts(
      dashes.strokes, dashes.clip,
      [&](const QImage& tile, QPoint corner, int part) {
        const QRect r = QRect(at + corner, tile.size()) & whole;
        if (r.isEmpty()) return;
        Part& mine = parts[static_cast<std::size_t>(part)];
        if (!mine.painter) {
          mine.frame.emplace(pixels, frame.width(), frame.height(), frame.bytesPerLine(),
                             frame.format());
          mine.painter.emplace(&*mine.frame);
        }
        lay(*mine.painter, tile, at + corner, r);
        mine.laid.push_back(r);
      },
      kDashParts, dashes.seen);
  std::vector<QRect> laid;
  for (int part = 0; part < used; ++part) {
    Part& done = parts[static_cast<std::size_t>(part)];
    if (done.painter) done.painter->end();
    laid.insert(laid.end(), done.laid.begin(), done.laid.end());
  }
  return laid;
}

// Moves the pixels of `image` by `d`; what moves in from outside keeps stale pixels, for the
// caller to draw.
void shiftPixels(QImage& image, QPoint d) {
  const int w = image.width(), h = image.height();
  if (std::abs(d.x()) >= w || std::abs(d.y()) >= h) return;
  const qsizetype bpl = image.bytesPerLine();
  const int bytes = (w - std::abs(d.x())) * 4;
  const int from = std::max(0, -d.x()) * 4, to = std::max(0, d.x()) * 4;
  uchar* bits = image.bits();
  auto row = [&](int y) {
    std::memmove(bits + (y + d.y()) * bpl + to, bits + y * bpl + from, bytes);
  };
  if (d.y() > 0) {
    for (int y = h - 1 - d.y(); y >= 0; --y) row(y);
  } else {
    for (int y = -d.y(); y < h; ++y) row(y);
  }
}

void clearPixels(QImage& image, QRect part) {
  part &= image.rect();
  for (int y = part.top(); y <= part.bottom(); ++y) {
    std::memset(image.scanLine(y) + part.left() * 4, 0, static_cast<std::size_t>(part.width()) * 4);
  }
}

// The whole-pixel move from one view transform to another that differs from it only by that.
std::optional<QPoint> wholePixelMove(const QTransform& from, const QTransform& to) {
  if (from.type() > QTransform::TxScale || to.type() > QTransform::TxScale) return std::nullopt;
  if (from.m11() != to.m11() || from.m22() != to.m22()) return std::nullopt;
  const double dx = to.dx() - from.dx(), dy = to.dy() - from.dy();
  if (!(std::abs(dx) < kPixelReach && std::abs(dy) < kPixelReach)) return std::nullopt;
  const QPoint d(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
  constexpr double kExact = 1e-6;
  if (std::abs(dx - d.x()) > kExact || std::abs(dy - d.y()) > kExact) return std::nullopt;
  return d;
}

}  // namespace

// ---- pool ----

QImage RunningFrames::ImagePool::take(QSize size, QImage::Format format) {
  // Pictures of another size will not serve again: the view was resized.
  std::erase_if(images_, [&](const QImage& image) { return image.size() != size; });
  const auto it = std::find_if(images_.begin(), images_.end(),
                               [](const QImage& image) { return image.isDetached(); });
  if (it == images_.end()) return QImage(size, format);
  QImage image = std::move(*it);
  images_.erase(it);
  // Every format kept here has four bytes a pixel: only how they are read changes.
  image.reinterpretAsFormat(format);
  return image;
}

void RunningFrames::ImagePool::give(QImage image) {
  if (image.isNull() || image.depth() != 32) return;
  if (!images_.empty() && images_.front().size() != image.size()) images_.clear();
  images_.push_back(std::move(image));
  const auto bytes = static_cast<std::size_t>(images_.back().sizeInBytes());
  const std::size_t most =
      std::clamp<std::size_t>(kKeptFrameBytes / bytes, 1, kKeptFramesMost) + kSparePictures;
  while (images_.size() > most) images_.pop_front();
}

// ---- the still set ----

RunningFrames::RunningFrames(PaintTally& tally) : tally_(tally) {}
RunningFrames::~RunningFrames() = default;

bool RunningFrames::Next::complete() const {
  return std::find(made.begin(), made.end(), false) == made.end();
}

// Made for the same view: the device pixels' origin aside, and within rounding, as the paint's
// transform is composed in another order than refining's.
bool RunningFrames::Next::fits(const StillSetting& s) const {
  const StillSetting& m = setting;
  if (!(m.view == s.view && m.hover == s.hover && m.growth == s.growth && m.labels == s.labels &&
        m.background == s.background && m.deviceView.size() == s.deviceView.size())) {
    return false;
  }
  const QTransform a = toPicture(m), b = toPicture(s);
  if (a.type() > QTransform::TxScale || b.type() > QTransform::TxScale) return false;
  constexpr double kSame = 1e-9;
  auto near = [](double u, double v) { return std::abs(u - v) <= kSame * (1 + std::abs(v)); };
  return near(a.m11(), b.m11()) && near(a.m22(), b.m22()) && near(a.dx(), b.dx()) &&
         near(a.dy(), b.dy());
}

void RunningFrames::dropNext() {
  if (!next_) return;
  for (StillPicture* picture : {&next_->under, &next_->over, &next_->layer}) {
    pool_.give(std::move(picture->image));
  }
  next_.reset();
}

void RunningFrames::releaseKeptFrames() {
  for (auto& [phases, frame] : kept_.frames) pool_.give(std::move(frame.image));
  kept_.frames.clear();
  kept_.last = nullptr;
}

void RunningFrames::dropKeptFrames() {
  kept_.frames.clear();
  kept_.last = nullptr;
  pool_.clear();
}

void RunningFrames::stop() {
  refining_ = false;
  next_.reset();
  lastShown_.reset();
  dropKeptFrames();
}

void RunningFrames::stillChanged(const StillSetting& setting, std::optional<QRegion> where) {
  // Enough for the frames between two asks of a panel's backdrop; an older serial counts as
  // changed all over.
  constexpr std::size_t kChangesKept = 8;
  still_.setting = setting;
  changes_.push_back({++still_.serial, std::move(where)});
  while (changes_.size() > kChangesKept) changes_.pop_front();
}

bool RunningFrames::changedSince(std::uint64_t serial, QRect part) const {
  if (serial == still_.serial) return false;
  if (serial > still_.serial || changes_.empty() || changes_.front().serial > serial + 1) {
    return true;
  }
  for (const Change& c : changes_) {
    if (c.serial > serial && (!c.where || c.where->intersects(part))) return true;
  }
  return false;
}

std::optional<std::uint64_t> RunningFrames::shownSerial(const ViewportState& view) const {
  if (!still_.scene || !lastShown_ || lastShown_->view != view || still_.under.image.isNull()) {
    return std::nullopt;
  }
  return still_.serial;
}

std::optional<RunningFrames::Shown> RunningFrames::shown() const {
  if (!still_.scene || refining_ || !lastShown_ || still_.under.image.isNull()) {
    return std::nullopt;
  }
  return Shown{still_.setting.deviceView, still_.setting.view, still_.serial};
}

void RunningFrames::paint(QPainter& p, const RunningFrame& f, const FrameDrawing& draw) {
  ++frameCount_;
  const StillSetting& setting = f.setting;
  const bool sameSetting = still_.scene && still_.setting == setting;
  const bool sameScene = drawsAlike(still_.scene, f.scene);
  refining_ = false;
  // Back at the kept view before the next one was made: what was made for that one goes.
  if (sameSetting && sameScene) dropNext();
  if ((!sameSetting || !sameScene) && next_ && next_->complete() && next_->fits(setting) &&
      drawsAlike(next_->scene, f.scene)) {
    const StillSetting& kept = still_.setting;
    if (std::exchange(finishedHeld_, false) && progressive_ &&
        kept.deviceView == setting.deviceView && kept.toDevice.type() <= QTransform::TxScale &&
        kept.toDevice.m11() != setting.toDevice.m11()) {
      // The step that made the last band took this frame's time: the preview once more.
      paintPreview(p, f, draw);
      refining_ = true;
      lastShown_ = setting;
      return;
    }
    // makeNext() made the pictures of this view: this frame only lays them.
    for (StillPicture* picture : {&still_.under, &still_.over, &still_.layer}) {
      pool_.give(std::move(picture->image));
    }
    still_.under = std::move(next_->under);
    still_.over = std::move(next_->over);
    still_.layer = std::move(next_->layer);
    next_.reset();
    refinedPpu_.reset();
    stillChanged(setting);
  } else if (!sameSetting || !sameScene) {
    const StillSetting& kept = still_.setting;
    // What else the pictures are drawn from, but the hover, stays.
    const bool sameDrawing = sameScene && kept.labels == setting.labels &&
                             kept.deviceView == setting.deviceView &&
                             kept.background == setting.background;
    // ...and the hover too: only the view moved.
    const bool viewOnly =
        sameDrawing && kept.hover == setting.hover && kept.growth == setting.growth;
    const auto move = viewOnly ? wholePixelMove(kept.toDevice, setting.toDevice) : std::nullopt;
    const QRect whole(QPoint(0, 0), setting.deviceView.size());
    // A zoom's preview shows the kept pictures scaled whatever the pointer now hovers, and
    // whatever a tick that came with it changed of the circuit's live state: both show with the
    // new zoom's pictures, which makeNext() makes for them. (Drawn afresh, the whole view at the
    // new zoom would fall within one frame.)
    const bool sameLook = kept.labels == setting.labels && kept.deviceView == setting.deviceView &&
                          kept.background == setting.background &&
                          kept.toDevice.type() <= QTransform::TxScale &&
                          kept.toDevice.m11() != setting.toDevice.m11();
    const bool zoomed =
        sameLook &&
        (sameScene || (still_.scene && f.scene && changedAreas(still_.scene, f.scene).has_value()));
    std::optional<QRegion> changed;  // where the pictures change; none: all over
    if (move && std::abs(move->x()) < whole.width() && std::abs(move->y()) < whole.height()) {
      // A pan by whole pixels: the kept pixels only move, and what comes into view is drawn.
      // (The background stays where it is: what lies over it moves.)
      const QRect moved = whole.translated(*move) & whole;
      for (StillPicture* picture : {f.background ? &still_.layer : &still_.under, &still_.over}) {
        shiftPixels(picture->image, *move);
        picture->painted = picture->painted.translated(*move) & moved;
      }
      for (const QRect& part : QRegion(whole) - moved) renderStill(f, draw, part, true);
      layUnderOnBackground(f, {}, true);
      ++tally_.stillShifts;
    } else if (zoomed && progressive_ &&
               !(refinedPpu_ &&
                 std::abs(*refinedPpu_ - f.pixelsPerUnit) <= 1e-9 * f.pixelsPerUnit)) {
      // A new zoom whose pictures are not made yet: the kept ones, scaled, until makeNext() has
      // made them (what it missed, a paint at the zoom it made them for makes).
      paintPreview(p, f, draw);
      refining_ = true;
      lastShown_ = setting;
      return;
    } else {
      if (sameSetting) {
        // A new state of the same circuit changes the pictures only where it draws differently.
        if (const auto areas = changedAreas(still_.scene, f.scene)) {
          const QTransform picture = toPicture(setting);
          changed.emplace();
          for (const QRectF& area : *areas) {
            *changed +=
                wholePixels(picture.mapRect(area), whole)
                    .adjusted(-kStillPartReach, -kStillPartReach, kStillPartReach, kStillPartReach);
          }
        }
      }
      renderStill(f, draw, whole, true);
      layUnderOnBackground(f, {}, true);
      const QImage& under = still_.under.image;
      if (progressive_ &&
          (preview_.size() != under.size() || preview_.format() != under.format())) {
        // The picture a wheel step shows first, mapped in with those it is taken from: a fresh
        // one this size would cost that step's frame more than the rest of it.
        pool_.give(std::move(preview_));
        preview_ = pool_.take(under.size(), under.format());
        preview_.fill(0);
      }
    }
    dropNext();
    refinedPpu_.reset();
    stillChanged(setting, changed);
  }
  still_.scene = f.scene;
  lastShown_ = setting;
  if (paintKeptFrame(p, f, draw)) return;
  const QPoint topLeft = setting.deviceView.topLeft();
  drawStill(p, still_.under, topLeft);
  p.save();
  p.setWorldTransform(deviceMatrix(p).inverted());
  const MovingDashes dashes = draw.dashes(nullptr);
  layDashes(p, dashes, dashes.origin);
  p.restore();
  drawStill(p, still_.over, topLeft);
}

// Every flowing wire moves at one speed, so the dashes stand where they stood a pattern's period
// earlier (0.3 s, 18 frames of the canvas clock): over an opaque background each frame is kept by
// where the dashes stand in their patterns, and once a period is drawn a frame is only copied.
bool RunningFrames::paintKeptFrame(QPainter& p, const RunningFrame& f, const FrameDrawing& draw) {
  const QSize size = f.setting.deviceView.size();
  const QPoint topLeft = f.setting.deviceView.topLeft();
  if (!keepsFrames(f, size)) return false;
  const MovingDashes dashes = draw.dashes(nullptr);
  if (const QImage* frame = keptFrame(dashes, size, topLeft, true)) {
    drawStill(p, {*frame, QRegion(QRect(QPoint(0, 0), size))}, topLeft);
    return true;
  }
  // While the view pans or zooms no frame comes back: frames are kept from the second alike,
  // and this one goes straight to the device.
  drawStill(p, still_.under, topLeft);
  p.save();
  p.setWorldTransform(deviceMatrix(p).inverted());
  layDashes(p, dashes, dashes.origin);
  p.restore();
  drawStill(p, still_.over, topLeft);
  return true;
}

bool RunningFrames::keepsFrames(const RunningFrame& f, QSize size) const {
  const QImage& under = still_.under.image;
  return keepsFrames_ && f.background && under.format() == QImage::Format_RGB32 &&
         under.size() == size;
}

const QImage* RunningFrames::keptFrame(const MovingDashes& dashes, QSize size, QPoint topLeft,
                                       bool make) {
  std::vector<const DashTrack*> tracks;
  DashPhases phases;
  tracks.reserve(dashes.strokes.size());
  phases.reserve(dashes.strokes.size() * 2);
  for (const DashStroke& s : dashes.strokes) {
    tracks.push_back(s.track);
    // In thousandths of a period: frames of the canvas clock fall on eighteenths, well clear of
    // where rounding could tell one phase apart from itself.
    const double period = s.pattern[0] + s.pattern[1];
    const double phase = period > 0 ? floorMod(s.offset, period) / period : 0;
    phases.push_back(std::llround(phase * kPhaseSteps) % kPhaseSteps);
    phases.push_back(s.color);
  }
  auto& kept = kept_;
  if (kept.serial != still_.serial || kept.size != size || kept.origin != dashes.origin ||
      kept.tracks != tracks || kept.trackBuilds != dashes.trackBuilds) {
    if (!make) return nullptr;
    // The pictures stay in the pool for the frames to come: letting some hundred megabytes go
    // and taking them back costs more than a frame's time.
    releaseKeptFrames();
    kept.serial = still_.serial;
    kept.size = size;
    kept.origin = dashes.origin;
    kept.tracks = std::move(tracks);
    kept.trackBuilds = dashes.trackBuilds;
    return nullptr;
  }
  auto it = kept.frames.find(phases);
  if (it == kept.frames.end() && !make) return nullptr;
  if (it == kept.frames.end()) {
    // Within a budget of memory: past it the least recently shown frame gives up its picture.
    const auto bytes = static_cast<std::size_t>(size.width()) * size.height() * 4;
    const std::size_t most = std::clamp<std::size_t>(kKeptFrameBytes / bytes, 1, kKeptFramesMost);
    QImage frame;
    if (kept.frames.size() >= most) {
      const auto oldest = std::min_element(
          kept.frames.begin(), kept.frames.end(),
          [](const auto& u, const auto& v) { return u.second.used < v.second.used; });
      if (kept.last == &oldest->second.image) kept.last = nullptr;
      frame = std::move(oldest->second.image);
      kept.frames.erase(oldest);
    } else {
      frame = pool_.take(size, QImage::Format_RGB32);
    }
    const QPoint at = dashes.origin - topLeft;
    if (kept.last && kept.last != &frame && kept.last->size() == frame.size() &&
        kept.last->format() == frame.format()) {
      // Another phase of the same still set and tracks: only its dashes differ.
      std::memcpy(frame.bits(), kept.last->constBits(),
                  static_cast<std::size_t>(frame.sizeInBytes()));
      moveDashesOn(frame, kept.dashed, dashes, at);
    } else {
      kept.dashed.clear();
      composeFrame(frame, dashes, at, &kept.dashed);
    }
    it = kept.frames.emplace(std::move(phases), KeptFrame{std::move(frame)}).first;
    kept.last = &it->second.image;
    ++tally_.keptFrameRenders;
  }
  it->second.used = frameCount_;
  return &it->second.image;
}

void RunningFrames::composeFrame(QImage& into, const MovingDashes& dashes, QPoint at,
                                 std::vector<QRect>* dashed) const {
  // The under picture goes down in bands of rows, one to each frame thread.
  paintInBands(into, [&](QPainter& bp, QRect band) {
    bp.setCompositionMode(QPainter::CompositionMode_Source);
    bp.drawImage(band.topLeft(), still_.under.image, band);
  });
  std::vector<QRect> laid = layTilesInParts(
      into, dashes, at,
      [](QPainter& p, const QImage& tile, QPoint corner, QRect) { p.drawImage(corner, tile); });
  if (dashed) *dashed = std::move(laid);
  QPainter fp(&into);
  for (const QRect& part : still_.over.painted) {
    fp.drawImage(part.topLeft(), still_.over.image, part);
  }
}

void RunningFrames::renderStill(const RunningFrame& f, const FrameDrawing& draw, QRect part,
                                bool kept) {
  StillPicture& lower = kept ? (f.background ? still_.layer : still_.under)
                             : (f.background ? next_->layer : next_->under);
  StillPicture& over = kept ? still_.over : next_->over;
  const QSize size = f.setting.deviceView.size();
  const bool whole = part == QRect(QPoint(0, 0), size);
  const QTransform picture = toPicture(f.setting);
  auto drawLayer = [&](StillPicture& into, StillLayer layer) {
    QImage& image = into.image;
    if (image.size() != size || image.format() != kArgb) {
      pool_.give(std::move(image));
      image = pool_.take(size, kArgb);
      image.fill(Qt::transparent);
    } else {
      clearPixels(image, part);
    }
    QPainter lp(&image);
    lp.setClipRect(part);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setTransform(picture);
    draw.still(lp, layer, part);
    lp.end();
    if (whole) {
      into.painted = paintedTiles(image, StillPicture::kTile);
    } else {
      // Read in place: a copy of a large part costs more to map in than to look through.
      const QImage inPart(image.constScanLine(part.top()) + part.left() * 4, part.width(),
                          part.height(), image.bytesPerLine(), image.format());
      into.painted = (into.painted - part) +
                     paintedTiles(inPart, StillPicture::kTile).translated(part.topLeft());
    }
  };
  drawLayer(lower, StillLayer::under);
  drawLayer(over, StillLayer::over);
  if (!kept) return;
  // A strip drawn while panning uses only part of what the view holds.
  if (whole) draw.sweep();
  ++tally_.stillRenders;
}

// Under a background, the lower picture is what lies over it laid on it, once here rather than
// every frame: an opaque picture is only copied, where one with alpha is blended pixel by pixel.
void RunningFrames::layUnderOnBackground(const RunningFrame& f, QRect part, bool kept) {
  if (!f.background) return;
  StillPicture& layer = kept ? still_.layer : next_->layer;
  StillPicture& under = kept ? still_.under : next_->under;
  const QRect whole(QPoint(0, 0), f.setting.deviceView.size());
  if (part.isNull()) part = whole;
  if (under.image.size() != whole.size() || under.image.format() != QImage::Format_RGB32) {
    pool_.give(std::move(under.image));
    under.image = pool_.take(whole.size(), QImage::Format_RGB32);
    under.painted = QRegion();
  }
  QPainter up(&under.image);
  up.setCompositionMode(QPainter::CompositionMode_Source);
  up.drawImage(part.topLeft(), *f.background, part);
  up.setCompositionMode(QPainter::CompositionMode_SourceOver);
  for (const QRect& tiles : layer.painted& part) {
    up.drawImage(tiles.topLeft(), layer.image, tiles);
  }
  up.end();
  under.painted += part;
}

bool RunningFrames::makeNext(const RunningFrame& f, const FrameDrawing& draw, int& budget,
                             const QElapsedTimer& spent, std::int64_t maxNs) {
  const StillSetting& setting = f.setting;
  const QRect whole(QPoint(0, 0), setting.deviceView.size());
  const int strips = (whole.height() + kStillStrip - 1) / kStillStrip;
  if (next_ && next_->setting != setting) dropNext();
  if (next_ && next_->scene != f.scene) {
    // A new state of the same circuit: only the bands where it draws differently go.
    const auto changed = changedAreas(next_->scene, f.scene);
    if (!changed) {
      dropNext();
    } else if (!changed->empty()) {
      const QTransform picture = toPicture(setting);
      for (const QRectF& area : *changed) {
        const QRect reach =
            wholePixels(picture.mapRect(area), whole)
                .adjusted(-kStillPartReach, -kStillPartReach, kStillPartReach, kStillPartReach) &
            whole;
        if (reach.isEmpty()) continue;
        for (int strip = reach.top() / kStillStrip; strip <= reach.bottom() / kStillStrip;) {
          next_->made[static_cast<std::size_t>(strip++)] = false;
        }
      }
      next_->stamped = false;
    }
    if (next_) next_->scene = f.scene;
  }
  if (!next_) {
    next_.emplace(Next{});
    next_->scene = f.scene;
    next_->setting = setting;
    next_->made.assign(static_cast<std::size_t>(strips), false);
    (f.background ? next_->layer : next_->under).image = pool_.take(whole.size(), kArgb);
    next_->over.image = pool_.take(whole.size(), kArgb);
    if (f.background) next_->under.image = pool_.take(whole.size(), QImage::Format_RGB32);
  }
  if (!next_->stamped) {
    if (!draw.stamped(budget)) return false;
    next_->stamped = true;
  }
  for (int bands = 0;; ++bands) {
    const auto first = std::find(next_->made.begin(), next_->made.end(), false);
    if (first == next_->made.end()) {
      if (bands > 0 && holdsFinished_) finishedHeld_ = true;
      return true;
    }
    if (budget <= 0 || (maxNs > 0 && spent.nsecsElapsed() >= maxNs)) return false;
    // A run of strips to make, as many as the time left holds (one at least a step).
    int count = static_cast<int>(std::find(first, next_->made.end(), true) - first);
    if (next_->nsPerRow == 0 || maxNs <= 0) {
      count = std::min(count, kBandStrips);
    } else {
      // As the last band cost a row (a larger one costs less a row), within the bounds above.
      const double stripNs = next_->nsPerRow * kStillStrip;
      const double left = double(maxNs - spent.nsecsElapsed());
      const int fits = static_cast<int>(left / stripNs);
      if (fits < 1 && bands > 0) return false;
      count = std::clamp(fits, 1, std::min({count, 2 * next_->lastStrips, kBandStripsMost}));
    }
    const int top = static_cast<int>(first - next_->made.begin()) * kStillStrip;
    const QRect part = QRect(0, top, whole.width(), count * kStillStrip) & whole;
    QElapsedTimer took;
    took.start();
    renderStill(f, draw, part, false);
    layUnderOnBackground(f, part, false);
    next_->nsPerRow = double(took.nsecsElapsed()) / part.height();
    next_->lastStrips = count;
    std::fill(first, first + count, true);
    --budget;
    ++tally_.stillBands;
    tally_.tallestBand = std::max(tally_.tallestBand, part.height());
  }
}

// ---- the wheel preview ----

// The frame of the kept still pictures, made at another zoom, laid scaled to this view. Its
// dashes move on at the last zoom, where their tracks are made (the dashes of the new zoom wait
// for the next set too): the frames keep coming while the next set is made.
void RunningFrames::paintPreview(QPainter& p, const RunningFrame& f, const FrameDrawing& draw) {
  const StillSetting& kept = still_.setting;
  const QTransform keptToDevice = toPicture(kept).inverted() * f.setting.toDevice;
  const QRect covered = keptToDevice.mapRect(QRectF(still_.under.image.rect())).toAlignedRect();
  if (f.background && !covered.contains(f.setting.deviceView)) {
    const QPoint topLeft = f.setting.deviceView.topLeft();
    layInParts(p, QRegion(f.setting.deviceView) - covered, [&](const QRect& part) {
      p.drawImage(part.topLeft(), *f.background, part.translated(-topLeft));
    });
  }
  // In the device pixels the last frames used, so their dash tracks and frames serve as they are.
  const MovingDashes dashes = draw.dashes(&kept);
  const QImage& under = still_.under.image;
  // A kept frame of these dashes, if one is made already; else the preview frame, moved on.
  const QImage* frame = keepsFrames(f, under.size())
                            ? keptFrame(dashes, under.size(), kept.deviceView.topLeft(), false)
                            : nullptr;
  if (!frame) {
    composePreview(dashes, dashes.origin - kept.deviceView.topLeft());
    frame = &preview_;
  }
  layInBands(p, QRegion(covered & f.setting.deviceView), [&](QPainter& q, const QRect& part) {
    q.save();
    q.setClipRect(part);
    // Nearest pixels, unblended edges: a scaled picture of the whole view costs a copy's worth.
    q.setRenderHint(QPainter::Antialiasing, false);
    q.setRenderHint(QPainter::SmoothPixmapTransform, false);
    q.setWorldTransform(keptToDevice, true);
    q.drawImage(QPointF(0, 0), *frame);
    q.restore();
  });
  ++tally_.previewPaints;
}

// Composing a whole frame costs a view-sized copy and a blend of the upper picture over it, more
// than the scaled lay itself: from the second preview frame of a still set on, only the tiles the
// dashes lie on are laid again.
void RunningFrames::composePreview(const MovingDashes& dashes, QPoint at) {
  const QImage& under = still_.under.image;
  if (preview_.size() != under.size() || preview_.format() != under.format()) {
    pool_.give(std::move(preview_));
    preview_ = pool_.take(under.size(), under.format());
    previewOf_.reset();
  }
  // Tiles laid from another origin would overlap those laid before only in part.
  if (!previewOf_ || previewOf_->serial != still_.serial || previewOf_->at != at) {
    previewOf_ = PreviewFrame{still_.serial, at, {}};
    composeFrame(preview_, dashes, at, &previewOf_->dashed);
    return;
  }
  moveDashesOn(preview_, previewOf_->dashed, dashes, at);
}

// Under picture, dashes, upper picture, as composeFrame() lays the whole, on the tiles the dashes
// were laid on (`dashed`, from the same origin) or are laid on now; `dashed` becomes the latter.
void RunningFrames::moveDashesOn(QImage& frame, std::vector<QRect>& dashed,
                                 const MovingDashes& dashes, QPoint at) const {
  const QImage& under = still_.under.image;
  const QImage& over = still_.over.image;
  auto key = [](const QRect& r) { return (std::int64_t{r.x()} << 32) ^ std::uint32_t(r.y()); };
  // Under picture, dashes, upper picture (where it holds nothing it adds nothing).
  std::vector<QRect> now = layTilesInParts(
      frame, dashes, at, [&](QPainter& fp, const QImage& tile, QPoint corner, QRect r) {
        fp.setCompositionMode(QPainter::CompositionMode_Source);
        fp.drawImage(r.topLeft(), under, r);
        fp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        fp.drawImage(corner, tile);
        fp.drawImage(r.topLeft(), over, r);
      });
  std::vector<std::int64_t> laid;
  laid.reserve(now.size());
  for (const QRect& r : now) laid.push_back(key(r));
  std::sort(laid.begin(), laid.end());
  // Tiles that held dashes before and none now show the still set alone again.
  QPainter fp(&frame);
  for (const QRect& r : dashed) {
    if (std::binary_search(laid.begin(), laid.end(), key(r))) continue;
    fp.setCompositionMode(QPainter::CompositionMode_Source);
    fp.drawImage(r.topLeft(), under, r);
    fp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    fp.drawImage(r.topLeft(), over, r);
  }
  fp.end();
  dashed = std::move(now);
}

// ---- what the view shows ----

std::optional<QImage> RunningFrames::cut(QRect part, const ViewportState& view,
                                         double scale) const {
  if (!shownSerial(view)) return std::nullopt;
  QImage out(QSize(std::max(1, static_cast<int>(std::ceil(part.width() * scale))),
                   std::max(1, static_cast<int>(std::ceil(part.height() * scale)))),
             kArgb);
  // The still pictures as the last frame laid them: scaled while a new zoom is made. Each band
  // clears its own rows first.
  const QPoint origin = lastShown_->deviceView.topLeft() + part.topLeft();
  const QTransform toCut = toPicture(still_.setting).inverted() * lastShown_->toDevice *
                           QTransform::fromTranslate(-origin.x(), -origin.y()) *
                           QTransform::fromScale(scale, scale);
  paintInBands(out, [&](QPainter& cp, QRect band) {
    cp.fillRect(band, Qt::white);
    cp.setWorldTransform(toCut, true);
    cp.drawImage(QPointF(0, 0), still_.under.image);
    cp.drawImage(QPointF(0, 0), still_.over.image);
  });
  return out;
}

}  // namespace korvane
