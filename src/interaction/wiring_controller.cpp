/*
 * Turns pointer positions into wires between component terminals. A drawing runs from startWire
 * through updateWire to completeWire or cancel, and its state lives in the shared pending-wire
 * notifier, so updates and completion do nothing while none is pending. Terminals are found by
 * comparing screen distances under the current view. A finished wire goes to the simulation
 * controller only after the joining rules accept both ends.
 */
#include "interaction/wiring_controller.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "canvas/pending_wire.h"
#include "canvas/viewport.h"
#include "data/catalog/catalog.h"
#include "interaction/canvas_controller.h"
#include "state/sim_controller.h"

namespace korvane {

namespace {

// The only wires allowed between two terminals of one component: a contactor's auxiliary
// contact to its own coil, which makes the self-holding (seal-in) circuit.
struct SealInLink {
  std::string_view type;
  std::array<std::string_view, 2> contact;
};
// The lookup stops at the first entry whose type matches, so a second entry for the same type
// would never be reached.
constexpr std::array<SealInLink, 2> kSealInLinks = {{
    {"cont_1no", {"13", "14"}},
    {"cont_1nc", {"21", "22"}},
}};
constexpr std::array<std::string_view, 2> kCoil = {"A1", "A2"};

bool isIn(const std::array<std::string_view, 2>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

WiringController::WiringController(SimController& controller, ViewportNotifier& viewport,
                                   PendingWireNotifier& pendingWire)
    : controller_(controller), viewport_(viewport), pendingWire_(pendingWire) {}

std::optional<WireEnd> WiringController::hitTestTerminal(
    Point screen, double radius, const std::optional<WireEnd>& exclude) const {
  const ViewportState& view = viewport_.state();
  // Distances stay squared to avoid a root. With radius 20 the limit is 400: a terminal 12 by 15
  // pixels away gives 369 and wins, one 12 by 16 away gives exactly 400 and is refused.
  double best = radius * radius;
  const CompInstance* bestComp = nullptr;
  const TermDef* bestTerm = nullptr;
  for (const CompInstance& c : controller_.circuit().components()) {
    const bool excludedComp = exclude && exclude->id == c.id;
    for (const TermDef& t : c.terms()) {
      if (excludedComp && exclude->tid == t.id) continue;
      const Point s = view.worldToScreen(CanvasController::termWorldPos(c, t));
      const double dx = screen.x - s.x;
      const double dy = screen.y - s.y;
      const double d2 = dx * dx + dy * dy;
      if (d2 < best) {
        best = d2;
        bestComp = &c;
        bestTerm = &t;
      }
    }
  }
  if (!bestComp) return std::nullopt;
  return WireEnd{bestComp->id, bestTerm->id};
}

const TermDef* WiringController::findTerminal(const WireEnd& end) const {
  const CompInstance* c = controller_.circuit().byId(end.id);
  return c ? c->terminal(end.tid) : nullptr;
}

void WiringController::startWire(const WireEnd& end) {
  const TermDef* t = findTerminal(end);
  if (!t) return;
  // findTerminal succeeded, so byId has already found this component and the dereference is not
  // null.
  const CompInstance& c = *controller_.circuit().byId(end.id);
  pendingWire_.begin(end, CanvasController::termWorldPos(c, *t), currentColor_);
}

void WiringController::updateWire(Point screen) {
  if (!pendingWire_.pending()) return;
  const WireEnd start = pendingWire_.state()->from;
  // The start is skipped, so a neighbouring terminal within the radius can be the target even when
  // the start lies nearer.
  std::optional<WireEnd> target = hitTestTerminal(screen, kSnapRadius, start);
  pendingWire_.update(viewport_.state().screenToWorld(screen), std::move(target));
}

void WiringController::completeWire(Point screen) {
  if (!pendingWire_.pending()) return;
  const WireEnd start = pendingWire_.state()->from;
  // The drawing ends whatever happens below, an error of the re-solve included.
  struct ClearOnExit {
    PendingWireNotifier& pending;
    ~ClearOnExit() { pending.clear(); }
  } clearOnExit{pendingWire_};
  const std::optional<WireEnd> target = hitTestTerminal(screen, kSnapRadius, start);
  // The start may have been removed while the wire was drawn (an undo, a delete key).
  if (!target || !findTerminal(start) || !canConnect(start, *target)) return;
  // The colour is read at release, so a change made during the drawing applies to the stored wire.
  controller_.addWire(WireData{nextWireId(), start, *target, currentColor_, "bezier"});
}

void WiringController::cancel() { pendingWire_.clear(); }

// Does not check that ends on different components exist; completeWire does that first.
bool WiringController::canConnect(const WireEnd& a, const WireEnd& b) const {
  if (a == b) return false;
  if (a.id == b.id && !sealInAllowed(a, b)) return false;
  for (const WireData& w : controller_.circuit().wires()) {
    // Both orders are compared, so a stored wire from A to B also blocks B to A.
    if ((w.from == a && w.to == b) || (w.from == b && w.to == a)) return false;
  }
  return true;
}

bool WiringController::sealInAllowed(const WireEnd& a, const WireEnd& b) const {
  const CompInstance* c = controller_.circuit().byId(a.id);
  if (!c) return false;
  for (const SealInLink& link : kSealInLinks) {
    if (link.type != c->defId) continue;
    // On a cont_1no, 13 to A1 passes in either direction, while 13 to 14 and A1 to A2 fail.
    return (isIn(link.contact, a.tid) && isIn(kCoil, b.tid)) ||
           (isIn(kCoil, a.tid) && isIn(link.contact, b.tid));
  }
  return false;
}

}  // namespace korvane
