// The pictures a running view keeps from frame to frame, and the two steps each running frame
// takes with them (bring them up to date, lay them): the tables of those ways head
// running_frames.cpp. The pictures' content comes from the painter, through FrameDrawing; this
// unit only keeps, moves, scales and lays pictures.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QTransform>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "canvas/dash_raster.h"
#include "canvas/hover_notifier.h"
#include "canvas/viewport.h"
#include "state/sim_notifier.h"

namespace korvane {

struct PaintTally;

// A kept picture of the whole view, with the tiles where it is not transparent (elsewhere it
// adds nothing to what lies beneath).
struct StillPicture {
  static constexpr int kTile = 32;
  QImage image;
  QRegion painted;
};

// How far past a part of the view a picture culled from it may still reach, in device pixels.
inline constexpr int kStillPartReach = 8;

// The flowing dashes of one frame in device pixels, for blendDashTiles.
struct MovingDashes {
  std::vector<DashStroke> strokes;
  // What the strokes point at, held while these dashes live.
  std::vector<std::shared_ptr<const DashTrack>> tracks;
  QPoint origin;  // the device pixel of the tiles' (0, 0)
  QSize clip;
  QRect seen;  // the view, from the tiles' (0, 0)
  // Moves on whenever a track is built: the same tracks may then hold other pixels.
  std::uint64_t trackBuilds = 0;
};

// Everything besides the scene that the still pictures of a running view are drawn from.
struct StillSetting {
  ViewportState view;
  std::optional<WireEnd> hover;
  double growth = 0;
  bool labels = true;
  QTransform toDevice;    // world units to device pixels
  QRect deviceView;       // the visible device pixels
  qint64 background = 0;  // the background picture's cache key, 0 without one
  friend bool operator==(const StillSetting&, const StillSetting&) = default;
};

// One running frame: what it shows and over what.
struct RunningFrame {
  std::shared_ptr<const Scene> scene;
  StillSetting setting;
  // Opaque, in device pixels from the view's top-left; null: nothing lies beneath.
  const QImage* background = nullptr;
  double pixelsPerUnit = 1;
};

// Which of the two still pictures a band is drawn into.
enum class StillLayer { under, over };

// What the running frames ask of the painter, for the frame they are given with.
struct FrameDrawing {
  // Draws `part` of a still layer (device pixels from the view's top-left) into `p`, which maps
  // world units to the picture's pixels and is clipped to the part.
  std::function<void(QPainter& p, StillLayer layer, QRect part)> still;
  // The flowing dashes of the frame, or with `at` of the view it describes.
  std::function<MovingDashes(const StillSetting* at)> dashes;
  // Makes up to `budget` of the small stamped pictures the bands use (what is left of it stays
  // there); true once none is missing.
  std::function<bool(int& budget)> stamped;
  // Drops from the painter's caches what the frame did not use (after a whole still set).
  std::function<void()> sweep;
};

// The running frames of one view; see running_frames.cpp for the ways a frame is made.
class RunningFrames {
 public:
  explicit RunningFrames(PaintTally& tally);
  ~RunningFrames();
  RunningFrames(const RunningFrames&) = delete;
  RunningFrames& operator=(const RunningFrames&) = delete;

  // Off by default: a new zoom is drawn sharp at once rather than shown scaled first.
  void setProgressiveZoom(bool on) { progressive_ = on; }
  bool progressiveZoom() const { return progressive_; }
  // Off by default: the frame right after the step of makeNext() that made the last band shows
  // the preview once more, and the frame after it lays the new pictures, so the step and the
  // costlier first frame of a new still set never share one frame's time.
  void setHoldsFinishedSet(bool on) { holdsFinished_ = on; }
  // On by default: over an opaque background, frames are kept by where the dashes stand.
  void setKeptFrames(bool on) { keepsFrames_ = on; }
  // Lets the kept frames and spare pictures go.
  void dropKeptFrames();
  // Whether the last frame laid the last zoom's pictures scaled and waits for makeNext().
  bool refining() const { return refining_; }
  // Whether makeNext() has made every band of the next pictures: the next frame lays them.
  bool nextMade() const { return next_ && next_->complete(); }

  // Paints one running frame with `p` mapping the view's logical units as the frame says.
  void paint(QPainter& p, const RunningFrame& frame, const FrameDrawing& draw);
  // Makes bands of the still pictures of `frame` while `budget` and `maxNs` of `spent` last
  // (no time limit at 0), for a later paint of it to take whole; true once all are made.
  bool makeNext(const RunningFrame& frame, const FrameDrawing& draw, int& budget,
                const QElapsedTimer& spent, std::int64_t maxNs);
  // makeNext() or the painter made everything a paint at this zoom uses.
  void markRefined(double pixelsPerUnit) { refinedPpu_ = pixelsPerUnit; }
  // The frame is drawn whole: nothing waits for refining and no running frame is kept.
  void stop();

  // The serial of the still pictures the last frame showed `view` from (scaled, while a new zoom
  // is made); none when it did not show `view` from kept pictures.
  std::optional<std::uint64_t> shownSerial(const ViewportState& view) const;
  // What the last frame showed at `part` (device pixels from the view's top-left) without the
  // flowing dashes, over white, as a new picture `scale` times its size (nearest pixels); none
  // when shownSerial() has none.
  std::optional<QImage> cut(QRect part, const ViewportState& view, double scale = 1) const;
  // Whether cut() at `part` may show something else now than when the pictures' serial was
  // `serial`: pictures made again for another view or setting count whole, those of a new scene
  // of the same circuit only where it draws differently.
  bool changedSince(std::uint64_t serial, QRect part) const;

 private:
  friend class CanvasProbe;
  // The view the kept still pictures show; none while they wait to be refined.
  struct Shown {
    QRect deviceView;
    ViewportState view;
    std::uint64_t serial = 0;  // moves on whenever the pictures change
  };
  std::optional<Shown> shown() const;

  // View-sized pictures given up, for the next one: a fresh picture that size costs more to map
  // in than to draw. One pool for every picture this unit keeps; its pixels are undefined.
  class ImagePool {
   public:
    QImage take(QSize size, QImage::Format format);
    void give(QImage image);
    void clear() { images_.clear(); }

   private:
    std::deque<QImage> images_;
  };

  struct Still {
    std::shared_ptr<const Scene> scene;
    StillSetting setting;
    StillPicture under, over;
    StillPicture layer;  // under a background: what is laid over it
    std::uint64_t serial = 0;
  };
  // Where the pictures of each of the last few serials changed from those of the one before.
  struct Change {
    std::uint64_t serial = 0;
    std::optional<QRegion> where;  // none: all over
  };
  struct Next {
    std::shared_ptr<const Scene> scene;
    StillSetting setting;
    StillPicture under, over, layer;
    std::vector<bool> made;  // by strip of rows
    bool stamped = false;    // the painter has every stamped picture made
    double nsPerRow = 0;     // what the last band cost a row
    int lastStrips = 0;      // the last band's height, in strips
    bool complete() const;
    bool fits(const StillSetting& s) const;
  };
  using DashPhases = std::vector<std::int64_t>;
  struct KeptFrame {
    QImage image;
    std::uint64_t used = 0;
  };
  struct KeptFrames {
    std::uint64_t serial = 0;
    QSize size;
    QPoint origin;
    std::vector<const DashTrack*> tracks;
    std::uint64_t trackBuilds = 0;
    std::map<DashPhases, KeptFrame> frames;
    // The frame made last, and the tiles its dashes lie on: the next is made from it.
    const QImage* last = nullptr;
    std::vector<QRect> dashed;
  };

  bool paintKeptFrame(QPainter& p, const RunningFrame& f, const FrameDrawing& draw);
  // Whether frames of this size over the frame's background are kept.
  bool keepsFrames(const RunningFrame& f, QSize size) const;
  // The kept frame of the still set with these dashes (made at `topLeft`); null when the kept
  // frames are of other pictures or tracks. With `make`, a missing one is made, and kept frames
  // of other pictures go for frames of these, kept from the next alike.
  const QImage* keptFrame(const MovingDashes& dashes, QSize size, QPoint topLeft, bool make);
  // The still set with the dashes laid `at` between its two pictures, into a view-sized picture
  // (the tiles the dashes were laid on added to `dashed`, when given).
  void composeFrame(QImage& into, const MovingDashes& dashes, QPoint at,
                    std::vector<QRect>* dashed = nullptr) const;
  void paintPreview(QPainter& p, const RunningFrame& f, const FrameDrawing& draw);
  // Draws `part` of a still set afresh (kept: the one laid every frame; else the next).
  void renderStill(const RunningFrame& f, const FrameDrawing& draw, QRect part, bool kept);
  // A null `part`: the whole view.
  void layUnderOnBackground(const RunningFrame& f, QRect part, bool kept);
  void dropNext();
  void releaseKeptFrames();
  // The still set is now of `setting`, its pictures changed `where` (none: all over).
  void stillChanged(const StillSetting& setting, std::optional<QRegion> where = std::nullopt);

  bool progressive_ = false;
  bool keepsFrames_ = true;
  bool refining_ = false;
  bool holdsFinished_ = false;
  bool finishedHeld_ = false;  // makeNext() made the last band since the last paint
  std::optional<double> refinedPpu_;
  Still still_;
  std::optional<Next> next_;
  KeptFrames kept_;
  // The frame a new zoom shows scaled, where no kept frame serves: the still set of `serial`
  // composed with dashes laid `at`, on the tiles `dashed`. The next preview frame of that set
  // moves only those tiles' dashes on.
  QImage preview_;
  struct PreviewFrame {
    std::uint64_t serial = 0;
    QPoint at;
    std::vector<QRect> dashed;
  };
  std::optional<PreviewFrame> previewOf_;
  // The preview of the still set with these dashes laid `at`, into preview_.
  void composePreview(const MovingDashes& dashes, QPoint at);
  // Moves the dashes of a frame composed from the still set on (see running_frames.cpp).
  void moveDashesOn(QImage& frame, std::vector<QRect>& dashed, const MovingDashes& dashes,
                    QPoint at) const;
  // The setting of the last frame laid from the still pictures or the preview.
  std::optional<StillSetting> lastShown_;
  std::uint64_t frameCount_ = 0;
  ImagePool pool_;
  std::deque<Change> changes_;
  PaintTally& tally_;
};

}  // namespace korvane
