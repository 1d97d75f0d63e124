// The operating handlers that the parameter lists attach to their buttons: one function per
// row of the panel's table, each only calling the controller with the component's id.
#pragma once

#include <functional>
#include <string>

namespace korvane {

class SimController;

namespace props_handlers {

// Safety light curtain, photo and proximity sensors: interrupted / object found / close.
void setOn(SimController& ctrl, const std::string& id);
// The same sensors: beam detected / no object / far.
void setNormal(SimController& ctrl, const std::string& id);
// The floatless level switch's probe.
void probeUncovered(SimController& ctrl, const std::string& id);
void probeSubmerged(SimController& ctrl, const std::string& id);
// A tower light's lamp "R", "Y" or "G"; no callback while the simulation runs.
std::function<void()> towerLamp(SimController& ctrl, std::string id, std::string lamp,
                                bool running);
// A fan-coil's speed button 1 to 5, stored as an integer.
void fanSpeed(SimController& ctrl, const std::string& id, int speed);
// A selector's or cam switch's position button, "0", "1" or "2".
void position(SimController& ctrl, const std::string& id, const std::string& pos);
// An energy meter's count back to the integer 0.
void resetEnergy(SimController& ctrl, const std::string& id);

}  // namespace props_handlers
}  // namespace korvane
