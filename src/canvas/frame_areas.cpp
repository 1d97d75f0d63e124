#include "canvas/frame_areas.h"

#include <QPolygonF>
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "canvas/circuit_painter.h"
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
void addWireArea(const ById& byId, const WireData& w, std::vector<QRectF>& out) {
  const auto a = endPoint(byId, w.from);
  const auto b = endPoint(byId, w.to);
  if (!a || !b) return;
  for (const QPolygonF& line : buildWirePath(*a, *b).toSubpathPolygons()) {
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

bool showsTimeOfDay(const Scene& scene) {
  for (const CompInstance& c : scene.components) {
    if (bodyTime(c.defId) == BodyTime::minuteOfDay) return true;
  }
  return false;
}

std::optional<std::vector<QRectF>> changedAreas(const Scene& before, const Scene& after) {
  if (before.components.size() != after.components.size() ||
      before.wires.size() != after.wires.size() || before.selectedId != after.selectedId ||
      before.selectedWireId != after.selectedWireId || before.running != after.running) {
    return std::nullopt;
  }
  std::vector<QRectF> out;
  const BorderRules bordersBefore(before);
  const BorderRules bordersAfter(after);
  for (std::size_t i = 0; i < after.components.size(); ++i) {
    const CompInstance& a = before.components[i];
    const CompInstance& b = after.components[i];
    if (!samePlace(a, b)) return std::nullopt;
    if (!sameLook(a, b) || bordersBefore.colorFor(a) != bordersAfter.colorFor(b)) {
      out.push_back(drawnArea(b));
    }
  }
  std::optional<ById> byId;
  for (std::size_t i = 0; i < after.wires.size(); ++i) {
    const WireData& a = before.wires[i];
    const WireData& b = after.wires[i];
    if (!(a == b)) return std::nullopt;
    if (styleOf(before, a) == styleOf(after, b)) continue;
    if (!byId) byId = indexById(after);
    addWireArea(*byId, b, out);
  }
  return out;
}

}  // namespace korvane
