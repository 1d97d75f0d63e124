// The canvas and wiring controllers over a real simulation controller (fake clock, fake timers,
// a solve step that only records), with the page's viewport and pending-wire notifiers.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/pending_wire.h"
#include "canvas/viewport.h"
#include "interaction/canvas_controller.h"
#include "interaction/wiring_controller.h"
#include "state/sim_controller_fixture.h"

namespace korvane {
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace korvane

namespace korvane::testing {

class InteractionTest : public SimControllerTest {
 protected:
  void SetUp() override {
    SimControllerTest::SetUp();
    viewport.set(ViewportState{});
    pending = std::make_unique<PendingWireNotifier>();
    canvas = std::make_unique<CanvasController>(*sim, viewport);
    wiring = std::make_unique<WiringController>(*sim, viewport, *pending);
  }

  // A component of the type with its box set directly.
  std::string addBox(std::string_view type, double x, double y, double w, double h, int rot = 0) {
    const std::string id = add(type, x, y);
    comp(id).w = w;
    comp(id).h = h;
    comp(id).rot = rot;
    return id;
  }

  // A component whose terminals stand where the test says, relative to its corner.
  std::string addWithTerminals(double x, double y, std::vector<TermDef> terms) {
    const std::string id = add("tb2x2", x, y);
    comp(id).terminals = std::make_shared<const std::vector<TermDef>>(std::move(terms));
    return id;
  }

  std::string wire(const std::string& from, const std::string& fromTid, const std::string& to,
                   const std::string& toTid) {
    const std::string id = nextWireId();
    sim->addWire(WireData{id, {from, fromTid}, {to, toTid}});
    return id;
  }

  Point corner(const std::string& id) { return {comp(id).x, comp(id).y}; }

  ViewportNotifier viewport;
  std::unique_ptr<PendingWireNotifier> pending;
  std::unique_ptr<CanvasController> canvas;
  std::unique_ptr<WiringController> wiring;
};

}  // namespace korvane::testing
