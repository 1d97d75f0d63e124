// The flowing wires' dash tracks (dash_raster.h) that a view keeps from frame to frame, and the
// dashes of its last whole frame, moved on to the next frame's clock.
//
// Tracks are kept in sets, one per zoom and eighth-pixel phase of the view's offset (a set's
// frame only shifts while the view pans by whole pixels), each over the device pixels it was
// built for and a margin around them: the sets of the zoom asked for, of the last one asked for
// and of those the last paint used (while a wheel step's pictures are made, the frames still show
// the kept zoom's dashes, and the wheel may move on before a frame showed the zoom being made),
// sixteen phases at most.
//
// The one rule the rest leans on: a set's stamp moves on whenever its tracks change (a track
// built or dropped, the set cleared or made anew), and only the set itself changes them. Stamps
// come from one counter, so no two states of any sets share one. A frame's dashes carry the stamp
// of the set they came from (MovingDashes::trackBuilds); the remembered dashes serve, and the
// running frames' kept frames hold, only while it stays.
//
// A track belongs to one wire as drawn, its id, ends and width, never to an id alone: two wires
// of one id keep a track each, and a track is never replaced, only dropped. Tracks are shared
// handles, and every MovingDashes handed out holds the tracks its strokes point at, so a stroke
// never outlives its track whatever the sets drop meanwhile.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "canvas/dash_raster.h"
#include "canvas/running_frames.h"
#include "canvas/wire_painter.h"
#include "state/sim_notifier.h"

namespace korvane {

struct PaintTally;

// How far past the view kept pictures reach, in device pixels, so that a pan finds them whole.
inline constexpr int kPanMargin = 4 * kDashTile;

class DashTracks {
 public:
  explicit DashTracks(PaintTally& tally);

  // A flowing wire of the frame, its style with a dash.
  struct Wire {
    const std::string* id;
    QPointF a, b;  // its ends, in world units
    const WireStyle* style;
  };
  // The view a frame shows and what it may do.
  struct View {
    QTransform toDevice;           // world units to device pixels: a scale with square pixels
    QRect deviceView;              // the visible device pixels
    QRectF worldView;              // the visible world
    std::uint64_t generation = 0;  // the paint's: what it leaves unused, sweep() drops
    double clock = 0;
    // Whether a track not kept yet may be built now (refining spends a budget on them).
    std::function<bool()> mayBuild;
    // A wire's flattened curve, in world units.
    std::function<const std::vector<QPointF>&(const Wire&)> curve;
  };

  // The dashes of `wires` in `view`, building the tracks missing. With `scene`, they are
  // remembered as the whole view's dashes of that scene.
  MovingDashes dashes(const View& view, std::span<const Wire> wires,
                      const std::shared_ptr<const Scene>& scene = nullptr);
  // The remembered dashes moved on to the view's clock, when they are of this scene and view and
  // their set's tracks stand as they stood.
  std::optional<MovingDashes> remembered(const View& view,
                                         const std::shared_ptr<const Scene>& scene);
  // Keeps the phases a pan walked through lately; in those this paint used, the wires it drew.
  void sweep(std::uint64_t generation);

 private:
  using SetKey = std::tuple<double, int, int>;  // zoom, phase across, phase down

  // The wire a track is built for: its id, ends (world units) and width, each coordinate by its
  // bits, so that a key always equals itself.
  struct TrackKey {
    WireKey wire;
    std::uint64_t width;
    TrackKey(const std::string& id, QPointF a, QPointF b, double width);
    friend bool operator==(const TrackKey&, const TrackKey&) = default;
    struct Hash {
      std::size_t operator()(const TrackKey& k) const;
    };
  };

  // Every change of its tracks takes the next stamp of `stamps`.
  class Set {
   public:
    explicit Set(std::uint64_t& stamps) : stamps_(stamps) {}
    QRect clip() const { return clip_; }
    const QTransform& local() const { return local_; }
    std::uint64_t stamp() const { return stamp_; }
    std::uint64_t used = 0;
    // Drops every track and covers `clip` of the frame `local` from now on.
    void reset(QRect clip, const QTransform& local);
    // The slot of the track kept for `key`.
    std::optional<std::uint32_t> slotOf(const TrackKey& key) const;
    // Keeps `track` for `key` (which has none yet); its slot.
    std::uint32_t keep(TrackKey key, std::shared_ptr<const DashTrack> track);
    const std::shared_ptr<const DashTrack>& track(std::uint32_t slot) const;
    void touch(std::uint32_t slot, std::uint64_t generation);
    // Drops the tracks not touched in `generation`.
    void dropUnused(std::uint64_t generation);

   private:
    struct Entry {
      TrackKey key;
      std::shared_ptr<const DashTrack> track;
      std::uint64_t used = 0;
    };
    std::uint64_t& stamps_;
    QRect clip_;        // the pixels its tracks cover, in the set's frame
    QTransform local_;  // the set's frame: world units to its pixels
    std::uint64_t stamp_ = 0;
    std::vector<Entry> entries_;
    std::unordered_map<TrackKey, std::uint32_t, TrackKey::Hash> slots_;
  };

  struct Memo {
    std::weak_ptr<const Scene> scene;
    QTransform toDevice;
    QRect deviceView;
    QRectF worldView;
    SetKey key;
    std::uint64_t stamp = 0;
    std::vector<std::uint32_t> places;  // each stroke's, valid while the stamp stays
    std::vector<WireStyle> styles;      // each stroke's, for its offset
    MovingDashes dashes;
  };

  // Drops the least recently used phases beyond the most kept.
  void capSets();
  static std::vector<std::shared_ptr<const DashTrack>> buildMissing(
      const View& view, std::span<const Wire> wires,
      std::span<const std::optional<std::uint32_t>> kept, QRect clip, const QTransform& local);

  PaintTally& tally_;
  std::uint64_t stamps_ = 0;
  double pixelsPerUnit_ = 0;
  std::map<SetKey, Set> sets_;
  std::optional<Memo> memo_;
};

}  // namespace korvane
