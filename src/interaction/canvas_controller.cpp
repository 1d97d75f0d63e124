#include "interaction/canvas_controller.h"

#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "canvas/viewport.h"
#include "interaction/hit_geometry.h"
#include "state/sim_controller.h"

namespace korvane {

namespace {

constexpr double kGrid = 10;
// How far an auxiliary block may stand off a contactor's right side and still travel with it.
constexpr double kAuxMountGap = 6;

bool isContactor(std::string_view type) {
  return type == "cont_std" || type == "cont_1no" || type == "cont_1nc";
}

// The painting order reversed: what lies on a panel or busbar takes the press first.
enum class HitLayer { other, busbar, panel };

HitLayer layerOf(std::string_view type) {
  if (type == "rosette") return HitLayer::busbar;
  if (type == "panel_empty") return HitLayer::panel;
  return HitLayer::other;
}

// The first "cont_aux" standing against the contactor's right side with a strictly overlapping
// height; rotation plays no part.
const CompInstance* mountedBlock(const std::vector<CompInstance>& comps, const CompInstance& k) {
  for (const CompInstance& c : comps) {
    if (c.defId != "cont_aux") continue;
    if (std::abs(c.x - (k.x + k.w)) <= kAuxMountGap && c.y + c.h > k.y && c.y < k.y + k.h) {
      return &c;
    }
  }
  return nullptr;
}

// Snaps the component's corner to the grid and then, for a block, against its contactor.
void settle(SimController& sim, std::string_view id) {
  const CompInstance* c = sim.circuit().byId(id);
  if (!c) return;
  const bool block = c->defId == "cont_aux";
  sim.circuit().moveComponent(id, snapToGrid(c->x), snapToGrid(c->y));
  if (block) sim.snapAuxToContactor(id);
}

bool movedFrom(const CompInstance* c, Point p) { return c && (c->x != p.x || c->y != p.y); }

}  // namespace

double snapToGrid(double v) { return std::round(v / kGrid) * kGrid; }

CanvasController::CanvasController(SimController& controller, ViewportNotifier& viewport)
    : controller_(controller), viewport_(viewport) {}

std::optional<std::string> CanvasController::hitTest(Point world) const {
  const std::vector<CompInstance>& comps = controller_.circuit().components();
  for (HitLayer layer : {HitLayer::other, HitLayer::busbar, HitLayer::panel}) {
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
      if (layerOf(it->defId) == layer && hitsComponent(*it, world)) return it->id;
    }
  }
  return std::nullopt;
}

std::optional<std::string> CanvasController::hitTestWire(Point world) const {
  const CircuitState& circuit = controller_.circuit();
  // Rebuilt on each call; when two components share an id the later one wins, as it is drawn.
  std::unordered_map<std::string_view, const CompInstance*> byId;
  byId.reserve(circuit.components().size());
  for (const CompInstance& c : circuit.components()) byId[c.id] = &c;
  const auto endPoint = [&byId](const WireEnd& end) -> std::optional<Point> {
    const auto it = byId.find(end.id);
    if (it == byId.end()) return std::nullopt;
    const TermDef* t = it->second->terminal(end.tid);
    if (!t) return std::nullopt;
    return termWorldPos(*it->second, *t);
  };
  const std::vector<WireData>& wires = circuit.wires();
  for (auto it = wires.rbegin(); it != wires.rend(); ++it) {
    const std::optional<Point> a = endPoint(it->from);
    if (!a) continue;
    const std::optional<Point> b = endPoint(it->to);
    if (!b) continue;
    if (wireWithin(world, *a, *b, kWireHitTolerance)) return it->id;
  }
  return std::nullopt;
}

Point CanvasController::termWorldPos(const CompInstance& c, const TermDef& t) {
  return c.terminalPosition(t);
}

// ---- dragging -------------------------------------------------------------------------------

void CanvasController::startDrag(std::string_view id, Point world) {
  if (!controller_.circuit().byId(id)) return;
  controller_.pushHistory();
  const CompInstance* c = controller_.circuit().byId(id);
  draggedId_ = c->id;
  grab_ = {world.x - c->x, world.y - c->y};
  dragStart_ = {c->x, c->y};
  carriedId_.reset();
  if (!isContactor(c->defId)) return;
  if (const CompInstance* block = mountedBlock(controller_.circuit().components(), *c)) {
    carriedId_ = block->id;
    carriedOffset_ = {block->x - c->x, block->y - c->y};
    carriedStart_ = {block->x, block->y};
  }
}

void CanvasController::dragTo(Point world) {
  if (!draggedId_) return;
  const double x = world.x - grab_.x;
  const double y = world.y - grab_.y;
  CircuitState& circuit = controller_.circuit();
  circuit.moveComponent(*draggedId_, x, y);
  if (carriedId_) circuit.moveComponent(*carriedId_, x + carriedOffset_.x, y + carriedOffset_.y);
  controller_.repaint();
}

void CanvasController::endDrag() {
  const std::optional<std::string> id = std::exchange(draggedId_, std::nullopt);
  const std::optional<std::string> carried = std::exchange(carriedId_, std::nullopt);
  CircuitState& circuit = controller_.circuit();
  if (!id || !circuit.byId(*id)) return;
  settle(controller_, *id);
  if (carried) settle(controller_, *carried);
  // A move changes the saved layout, so it needs the unsaved-changes question; a drag that
  // settles where it began changes nothing.
  const bool moved = movedFrom(circuit.byId(*id), dragStart_) ||
                     (carried && movedFrom(circuit.byId(*carried), carriedStart_));
  if (moved) controller_.markDirty();
  controller_.simUpdate();
}

// ---- placing and selecting ------------------------------------------------------------------

std::string CanvasController::dropComponent(std::string_view typeId, Point screen) {
  const Point w = viewport_.state().screenToWorld(screen);
  return controller_.placeComponent(typeId, snapToGrid(w.x), snapToGrid(w.y));
}

void CanvasController::selectComponent(std::optional<std::string> id) {
  controller_.circuit().select(std::move(id));
  controller_.repaint();
}

}  // namespace korvane
