/*
 * Forwards each operating button to a single SimController call on the given component id, with no
 * state kept here.
 */
#include "workspace/props_panel/props_handlers.h"

#include <utility>

#include "state/sim_controller.h"

namespace korvane::props_handlers {

void setOn(SimController& ctrl, const std::string& id) { ctrl.setComponentState(id, "on"); }

void setNormal(SimController& ctrl, const std::string& id) { ctrl.setComponentState(id, "normal"); }

void probeUncovered(SimController& ctrl, const std::string& id) {
  ctrl.setProp(id, "probe", "uncovered");
}

void probeSubmerged(SimController& ctrl, const std::string& id) {
  ctrl.setProp(id, "probe", "submerged");
}

std::function<void()> towerLamp(SimController& ctrl, std::string id, std::string lamp,
                                bool running) {
  // The running flag is tested once, when the callback is made, so a start or stop needs a new
  // callback. The callback owns its id and lamp but holds the controller by reference, which must
  // outlive it.
  if (running) return {};
  return [&ctrl, id = std::move(id), lamp = std::move(lamp)] { ctrl.togTowerLamp(id, lamp); };
}

void fanSpeed(SimController& ctrl, const std::string& id, int speed) {
  ctrl.setProp(id, "speed", Json(speed));
}

void position(SimController& ctrl, const std::string& id, const std::string& pos) {
  ctrl.setCamPos(id, pos);
}

void resetEnergy(SimController& ctrl, const std::string& id) { ctrl.setProp(id, "_kWh", Json(0)); }

}  // namespace korvane::props_handlers
