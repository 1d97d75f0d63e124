#include "canvas/frame_areas.h"

#include <QImage>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "canvas/component_geometry.h"
#include "canvas/component_render/component_render.h"
#include "canvas/wire_painter.h"

namespace korvane {

namespace {

// Past a wire's curve: half the widest stroke, its round caps and antialiasing.
constexpr double kWireMargin = 4;
// The longest run of a wire's curve that one box covers, in world units.
constexpr double kRunLength = 40;

using ById = std::unordered_map<std::string_view, const CompInstance*>;

ById indexById(const Scene& scene) {
  ById byId;
  byId.reserve(scene.components.size());
  for (const CompInstance& c : scene.components) byId.emplace(c.id, &c);
  return byId;
}

std::optional<QPointF> endPoint(const ById& byId, const WireEnd& end) {
  const auto it = byId.find(end.id);
  if (it == byId.end()) return std::nullopt;
  const TermDef* t = it->second->terminal(end.tid);
  if (!t) return std::nullopt;
  const Point p = it->second->terminalPosition(*t);
  return QPointF(p.x, p.y);
}

// The wire's curve covered by boxes of short runs of it, so that a slanting wire does not
// claim the whole rectangle between its ends.
std::vector<QRectF> wireBoxes(QPointF a, QPointF b) {
  std::vector<QRectF> out;
  for (const QPolygonF& line : buildWirePath(a, b).toSubpathPolygons()) {
    // Corners kept by hand: a rectangle of no size drops out of a union.
    QPointF low, high;
    for (qsizetype i = 0; i < line.size(); ++i) {
      const QPointF at = line[i];
      low = i == 0 ? at : QPointF(std::min(low.x(), at.x()), std::min(low.y(), at.y()));
      high = i == 0 ? at : QPointF(std::max(high.x(), at.x()), std::max(high.y(), at.y()));
      const QPointF span = high - low;
      if (i + 1 == line.size() || span.x() + span.y() >= kRunLength) {
        out.push_back(
            QRectF(low, high).adjusted(-kWireMargin, -kWireMargin, kWireMargin, kWireMargin));
        low = high = at;  // the next run starts where this one ended
      }
    }
  }
  return out;
}

// The boxes of curves asked for lately, by the curve's two ends: a tick of a running circuit
// moves no wire, and flattening every flowing wire's curve again took a large share of a tick.
// Ends not asked for within two generations of kKept curves go.
class KeptWireBoxes {
 public:
  const std::vector<QRectF>& of(QPointF a, QPointF b) {
    const Ends ends{a.x(), a.y(), b.x(), b.y()};
    if (const auto it = now_.find(ends); it != now_.end()) return it->second;
    if (now_.size() >= kKept) {
      before_ = std::move(now_);
      now_.clear();
    }
    if (auto node = before_.extract(ends)) return now_.insert(std::move(node)).position->second;
    return now_.emplace(ends, wireBoxes(a, b)).first->second;
  }

 private:
  static constexpr std::size_t kKept = 8192;
  struct Ends {
    double ax, ay, bx, by;
    bool operator==(const Ends&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Ends& e) const {
      std::size_t h = 0;
      for (const double v : {e.ax, e.ay, e.bx, e.by}) {
        h = h * 1000003u ^ std::hash<double>{}(v);
      }
      return h;
    }
  };
  std::unordered_map<Ends, std::vector<QRectF>, Hash> now_, before_;
};

void addWireArea(const ById& byId, const WireData& w, std::vector<QRectF>& out) {
  const auto a = endPoint(byId, w.from);
  const auto b = endPoint(byId, w.to);
  if (!a || !b) return;
  thread_local KeptWireBoxes kept;
  const std::vector<QRectF>& boxes = kept.of(*a, *b);
  out.insert(out.end(), boxes.begin(), boxes.end());
}

WireStyle styleOf(const Scene& scene, const WireData& w) {
  return wireStyleFor(scene.result.wireEnergy().find(w.id), w.color, scene.running);
}

bool samePlace(const CompInstance& a, const CompInstance& b) {
  return a.id == b.id && a.defId == b.defId && a.x == b.x && a.y == b.y && a.w == b.w &&
         a.h == b.h && a.rot == b.rot && a.name == b.name;
}

bool sameLook(const CompInstance& a, const CompInstance& b) {
  return a.state == b.state && a.energized == b.energized && a.props == b.props;
}

// The same parts and wires in the same places, the same selection, both running or both not.
bool samePlaces(const Scene& before, const Scene& after) {
  if (before.components.size() != after.components.size() ||
      before.wires.size() != after.wires.size() || before.selectedId != after.selectedId ||
      before.selectedWireId != after.selectedWireId || before.running != after.running) {
    return false;
  }
  for (std::size_t i = 0; i < after.components.size(); ++i) {
    // A part the two scenes share is the same part.
    if (after.components.sharesItem(i, before.components)) continue;
    if (!samePlace(before.components[i], after.components[i])) return false;
  }
  for (std::size_t i = 0; i < after.wires.size(); ++i) {
    if (!(before.wires[i] == after.wires[i])) return false;
  }
  return true;
}

// How a scene draws each part where its live state decides, by the part's place in its list.
struct SceneLooks {
  std::vector<std::optional<QRgb>> borders;
  std::vector<char> moving;  // the body moves with the clock
  std::vector<WireStyle> wires;
};

SceneLooks looksOf(const Scene& scene) {
  SceneLooks looks;
  const BorderRules rules(scene);
  looks.borders.reserve(scene.components.size());
  looks.moving.reserve(scene.components.size());
  for (const CompInstance& c : scene.components) {
    looks.borders.push_back(rules.colorFor(c));
    looks.moving.push_back(bodyMoves(c));
  }
  looks.wires.reserve(scene.wires.size());
  for (const WireData& w : scene.wires) looks.wires.push_back(styleOf(scene, w));
  return looks;
}

// The looks of the last few scenes asked for, worked out once each: a tick's new scene is the
// next tick's old one. Held weakly, as changedAreas' pairs are.
std::shared_ptr<const SceneLooks> keptLooksOf(const std::shared_ptr<const Scene>& scene) {
  struct Kept {
    std::weak_ptr<const Scene> scene;
    std::shared_ptr<const SceneLooks> looks;
  };
  constexpr std::size_t kKept = 4;
  thread_local std::array<Kept, kKept> kept;
  thread_local std::size_t nextSlot = 0;
  for (const Kept& k : kept) {
    if (k.scene.lock() == scene) return k.looks;
  }
  Kept& slot = kept[nextSlot];
  nextSlot = (nextSlot + 1) % kKept;
  slot = {scene, std::make_shared<const SceneLooks>(looksOf(*scene))};
  return slot.looks;
}

// What draws differently between two scenes of the same places.
std::vector<QRectF> lookChanges(const Scene& before, const SceneLooks& was, const Scene& after,
                                const SceneLooks& is) {
  std::vector<QRectF> out;
  for (std::size_t i = 0; i < after.components.size(); ++i) {
    const CompInstance& b = after.components[i];
    if (was.borders[i] != is.borders[i] || (!after.components.sharesItem(i, before.components) &&
                                            !sameLook(before.components[i], b))) {
      out.push_back(drawnArea(b));
    }
  }
  std::optional<ById> byId;
  for (std::size_t i = 0; i < after.wires.size(); ++i) {
    if (was.wires[i] == is.wires[i]) continue;
    if (!byId) byId = indexById(after);
    addWireArea(*byId, after.wires[i], out);
  }
  return out;
}

}  // namespace

std::vector<QRectF> clockAreas(const Scene& scene) {
  std::vector<QRectF> out;
  for (const CompInstance& c : scene.components) {
    if (bodyMoves(c)) out.push_back(drawnArea(c));
  }
  if (!scene.running) return out;  // stopped wires never flow
  const ById byId = indexById(scene);
  for (const WireData& w : scene.wires) {
    if (styleOf(scene, w).speed) addWireArea(byId, w, out);
  }
  return out;
}

bool sameClockParts(const std::shared_ptr<const Scene>& before,
                    const std::shared_ptr<const Scene>& after) {
  if (!before || !after || before->running != after->running) return false;
  const auto was = keptLooksOf(before);
  const auto is = keptLooksOf(after);
  if (was->moving != is->moving || was->wires.size() != is->wires.size()) return false;
  if (!after->running) return true;  // stopped wires never flow
  for (std::size_t i = 0; i < is->wires.size(); ++i) {
    if (was->wires[i].speed.has_value() != is->wires[i].speed.has_value()) return false;
  }
  return true;
}

bool someBodyMoves(const std::shared_ptr<const Scene>& scene) {
  if (!scene) return false;
  const auto looks = keptLooksOf(scene);
  return std::any_of(looks->moving.begin(), looks->moving.end(), [](char m) { return m != 0; });
}

bool showsTimeOfDay(const Scene& scene) {
  for (const CompInstance& c : scene.components) {
    if (bodyTime(c.defId) == BodyTime::minuteOfDay) return true;
  }
  return false;
}

std::optional<std::vector<QRectF>> changedAreas(const Scene& before, const Scene& after) {
  if (!samePlaces(before, after)) return std::nullopt;
  return lookChanges(before, looksOf(before), after, looksOf(after));
}

std::optional<std::vector<QRectF>> changedAreas(const std::shared_ptr<const Scene>& before,
                                                const std::shared_ptr<const Scene>& after) {
  if (!before || !after) return std::nullopt;
  // Held weakly: a pair found again is the very same two scenes, never others at their address.
  struct Asked {
    std::weak_ptr<const Scene> before, after;
    std::optional<std::vector<QRectF>> changed;
  };
  constexpr std::size_t kRemembered = 4;
  thread_local std::array<Asked, kRemembered> asked;
  thread_local std::size_t nextSlot = 0;
  for (const Asked& a : asked) {
    if (a.before.lock() == before && a.after.lock() == after) return a.changed;
  }
  std::optional<std::vector<QRectF>> changed;
  if (samePlaces(*before, *after)) {
    changed = lookChanges(*before, *keptLooksOf(before), *after, *keptLooksOf(after));
  }
  Asked& slot = asked[nextSlot];
  nextSlot = (nextSlot + 1) % kRemembered;
  slot = {before, after, std::move(changed)};
  return slot.changed;
}

QRegion tiledRegion(const std::vector<QRect>& rects, QRect view, int tile) {
  if (rects.empty() || view.isEmpty()) return {};
  const int cols = (view.width() + tile - 1) / tile;
  const int rows = (view.height() + tile - 1) / tile;
  std::vector<char> hit(static_cast<std::size_t>(cols) * rows, 0);
  for (const QRect& r : rects) {
    const QRect in = r & view;
    if (in.isEmpty()) continue;
    for (int y = in.top() / tile; y <= in.bottom() / tile; ++y) {
      for (int x = in.left() / tile; x <= in.right() / tile; ++x) {
        hit[static_cast<std::size_t>(y) * cols + x] = 1;
      }
    }
  }
  // Runs of tiles per row, rows with the same runs merged into one band.
  std::vector<QRect> bands;
  std::vector<std::pair<int, int>> runs, last;
  std::size_t lastFirst = 0;
  for (int y = 0; y <= rows; ++y) {
    runs.clear();
    for (int x = 0; y < rows && x < cols;) {
      if (!hit[static_cast<std::size_t>(y) * cols + x]) {
        ++x;
        continue;
      }
      const int from = x;
      while (x < cols && hit[static_cast<std::size_t>(y) * cols + x]) ++x;
      runs.emplace_back(from, x);
    }
    if (y > 0 && runs == last && y < rows) {
      for (std::size_t i = lastFirst; i < bands.size(); ++i)
        bands[i].setBottom(bands[i].bottom() + tile);
      continue;
    }
    lastFirst = bands.size();
    for (const auto& [from, to] : runs) {
      bands.emplace_back(from * tile, y * tile, (to - from) * tile, tile);
    }
    last = runs;
  }
  QRegion region;
  region.setRects(bands.data(), static_cast<int>(bands.size()));
  return region & view;
}

QRegion paintedTiles(const QImage& image, int tile) {
  std::vector<QRect> rects;
  for (int ty = 0; ty < image.height(); ty += tile) {
    for (int tx = 0; tx < image.width(); tx += tile) {
      const QRect cell = QRect(tx, ty, tile, tile) & image.rect();
      bool painted = false;
      for (int y = cell.top(); y <= cell.bottom() && !painted; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = cell.left(); x <= cell.right(); ++x) {
          if (qAlpha(row[x]) != 0) {
            painted = true;
            break;
          }
        }
      }
      if (painted) rects.push_back(cell);
    }
  }
  return tiledRegion(rects, image.rect(), tile);
}

}  // namespace korvane
