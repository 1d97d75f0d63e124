#include "canvas/dash_tracks.h"

#include <algorithm>
#include <bit>

#include "canvas/device_pixels.h"
#include "canvas/paint_tally.h"
#include "ui/kit/frame_threads.h"

namespace korvane {

namespace {

// Dashes are thin and sharp: an eighth of a pixel keeps them within a sixteenth of where they
// belong.
constexpr int kDashSteps = 8;
// The most phases whose tracks are kept at once.
constexpr std::size_t kDashSetsKept = 16;
// Phases a pan walked through stay this many paints.
constexpr std::uint64_t kDashSetFrames = 120;
// Tracks built between two asks of the time left, and the fewest worth another thread.
constexpr std::size_t kBuildRound = 32;
constexpr std::size_t kBuildsAPart = 8;

}  // namespace

// ---- a set ----

DashTracks::TrackKey::TrackKey(const std::string& id, QPointF a, QPointF b, double width)
    : wire(id, a, b), width(std::bit_cast<std::uint64_t>(width)) {}

std::size_t DashTracks::TrackKey::Hash::operator()(const TrackKey& k) const {
  return (WireKey::Hash()(k.wire) ^ std::hash<std::uint64_t>()(k.width)) * 0x100000001b3ULL;
}

void DashTracks::Set::reset(QRect clip, const QTransform& local) {
  clip_ = clip;
  local_ = local;
  stamp_ = ++stamps_;
  entries_.clear();
  slots_.clear();
}

std::optional<std::uint32_t> DashTracks::Set::slotOf(const TrackKey& key) const {
  const auto it = slots_.find(key);
  if (it == slots_.end()) return std::nullopt;
  return it->second;
}

std::uint32_t DashTracks::Set::keep(TrackKey key, std::shared_ptr<const DashTrack> track) {
  stamp_ = ++stamps_;
  const auto slot = static_cast<std::uint32_t>(entries_.size());
  slots_.emplace(key, slot);
  entries_.push_back({std::move(key), std::move(track), 0});
  return slot;
}

const std::shared_ptr<const DashTrack>& DashTracks::Set::track(std::uint32_t slot) const {
  return entries_[slot].track;
}

void DashTracks::Set::touch(std::uint32_t slot, std::uint64_t generation) {
  entries_[slot].used = generation;
}

void DashTracks::Set::dropUnused(std::uint64_t generation) {
  if (std::erase_if(entries_, [&](const Entry& e) { return e.used != generation; }) == 0) return;
  slots_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    slots_.emplace(entries_[i].key, static_cast<std::uint32_t>(i));
  }
  stamp_ = ++stamps_;
}

// ---- the sets ----

DashTracks::DashTracks(PaintTally& tally) : tally_(tally) {}

void DashTracks::capSets() {
  while (sets_.size() > kDashSetsKept) {
    sets_.erase(std::min_element(sets_.begin(), sets_.end(), [](const auto& u, const auto& v) {
      return u.second.used < v.second.used;
    }));
  }
}

void DashTracks::sweep(std::uint64_t generation) {
  std::erase_if(sets_, [&](const auto& e) { return e.second.used + kDashSetFrames < generation; });
  for (auto& [key, set] : sets_) {
    if (set.used == generation) set.dropUnused(generation);
  }
}

// Tracks for the wires with no kept slot (left out once view.mayBuild() says no), by the
// wires' places: built in rounds of kBuildRound, each round shared among the frame threads, and
// mayBuild() asked for each wire as its round is gathered.
std::vector<std::shared_ptr<const DashTrack>> DashTracks::buildMissing(
    const View& view, std::span<const Wire> wires,
    std::span<const std::optional<std::uint32_t>> kept, QRect clip, const QTransform& local) {
  std::vector<std::shared_ptr<const DashTrack>> built(wires.size());
  const double ppu = view.toDevice.m11();
  std::vector<std::size_t> round;
  std::vector<std::vector<QPointF>> points;
  auto buildRound = [&] {
    const int parts = static_cast<int>(std::clamp<std::size_t>(
        round.size() / kBuildsAPart, 1, static_cast<std::size_t>(frameParts())));
    runInParts(parts, [&](int part) {
      for (auto k = static_cast<std::size_t>(part); k < round.size();
           k += static_cast<std::size_t>(parts)) {
        const Wire& w = wires[round[k]];
        built[round[k]] = std::make_shared<const DashTrack>(
            buildDashTrack(points[k], w.style->width * ppu / 2, clip));
      }
    });
    round.clear();
    points.clear();
  };
  for (std::size_t i = 0; i < wires.size(); ++i) {
    if (kept[i]) continue;
    if (!view.mayBuild()) continue;
    const std::vector<QPointF>& world = view.curve(wires[i]);
    std::vector<QPointF>& mapped = points.emplace_back();
    mapped.reserve(world.size());
    for (const QPointF& q : world) mapped.push_back(local.map(q));
    round.push_back(i);
    if (round.size() == kBuildRound) buildRound();
  }
  if (!round.empty()) buildRound();
  return built;
}

MovingDashes DashTracks::dashes(const View& view, std::span<const Wire> wires,
                                const std::shared_ptr<const Scene>& scene) {
  const QTransform& m = view.toDevice;
  if (pixelsPerUnit_ != m.m11()) {
    // This zoom's, the last one asked for and those the last paint used stay. A step making a
    // new zoom may run for a view the wheel moved on before any frame showed it: the frames
    // still lay the kept zoom's dashes, and a set dropped then would be built again, whole,
    // within the next frame.
    const double last = pixelsPerUnit_;
    std::erase_if(sets_, [&](const auto& e) {
      const double zoom = std::get<0>(e.first);
      return zoom != last && zoom != m.m11() && e.second.used < view.generation;
    });
    pixelsPerUnit_ = m.m11();
  }
  const PanFrame pan = panFrame(m, kDashSteps);
  const SetKey key{m.m11(), pan.qx, pan.qy};
  const auto [at, fresh] = sets_.try_emplace(key, stamps_);
  Set& set = at->second;
  set.used = view.generation;
  capSets();
  const QRect seen = view.deviceView.translated(-pan.shift);
  // A view far from the origin keeps its frame whole (panFrame()): its set serves only it.
  if (fresh || !set.clip().contains(seen) || set.local() != pan.local) {
    set.reset(seen.adjusted(-kPanMargin, -kPanMargin, kPanMargin, kPanMargin), pan.local);
  }
  std::vector<TrackKey> keys;
  std::vector<std::optional<std::uint32_t>> kept;
  keys.reserve(wires.size());
  kept.reserve(wires.size());
  for (const Wire& w : wires) {
    kept.push_back(set.slotOf(keys.emplace_back(*w.id, w.a, w.b, w.style->width)));
  }
  const std::vector<std::shared_ptr<const DashTrack>> built =
      buildMissing(view, wires, kept, set.clip(), pan.local);
  MovingDashes out;
  std::optional<Memo> memo;
  if (scene) memo.emplace(Memo{});
  for (std::size_t i = 0; i < wires.size(); ++i) {
    const WireStyle& style = *wires[i].style;
    std::optional<std::uint32_t> slot = kept[i];
    if (!slot) {
      if (!built[i]) continue;
      // A wire alike in id, ends and width may have kept its track a moment ago.
      slot = set.slotOf(keys[i]);
      if (!slot) {
        slot = set.keep(std::move(keys[i]), built[i]);
        ++tally_.dashTrackBuilds;
      }
    }
    set.touch(*slot, view.generation);
    const auto& pattern = *style.dash;
    const std::shared_ptr<const DashTrack>& track = set.track(*slot);
    out.tracks.push_back(track);
    out.strokes.push_back({track.get(),
                           style.color,
                           {pattern[0] * m.m11(), pattern[1] * m.m11()},
                           wireDashOffset(style, view.clock) * m.m11()});
    if (memo) {
      memo->places.push_back(*slot);
      memo->styles.push_back(style);
    }
  }
  out.origin = set.clip().topLeft() + pan.shift;
  out.clip = set.clip().size();
  out.seen = seen.translated(-set.clip().topLeft());
  out.trackBuilds = set.stamp();
  if (memo) {
    memo->scene = scene;
    memo->toDevice = m;
    memo->deviceView = view.deviceView;
    memo->worldView = view.worldView;
    memo->key = key;
    memo->stamp = set.stamp();
    memo->dashes = out;
    memo_ = std::move(memo);
  }
  return out;
}

std::optional<MovingDashes> DashTracks::remembered(const View& view,
                                                   const std::shared_ptr<const Scene>& scene) {
  if (!memo_ || !scene) return std::nullopt;
  const Memo& memo = *memo_;
  if (memo.scene.lock() != scene || memo.toDevice != view.toDevice ||
      memo.deviceView != view.deviceView || memo.worldView != view.worldView) {
    return std::nullopt;
  }
  const auto set = sets_.find(memo.key);
  if (set == sets_.end() || set->second.stamp() != memo.stamp) return std::nullopt;
  // Used as a full pass would use them, so that no sweep takes their tracks.
  set->second.used = view.generation;
  for (const std::uint32_t slot : memo.places) set->second.touch(slot, view.generation);
  MovingDashes out = memo.dashes;
  const double ppu = view.toDevice.m11();
  for (std::size_t i = 0; i < out.strokes.size(); ++i) {
    out.strokes[i].offset = wireDashOffset(memo.styles[i], view.clock) * ppu;
  }
  return out;
}

}  // namespace korvane
