#include "workspace/wire_subbar.h"

#include <algorithm>

#include "interaction/wiring_controller.h"
#include "state/sim_state.h"

namespace korvane {

WireSubBarState::WireSubBarState(WiringController& wiring, SimController& controller,
                                 std::function<void(const std::string&)> onSelect)
    : wiring_(wiring), controller_(controller), onSelect_(std::move(onSelect)) {
  simSub_ = controller_.notifier().addListener([this] { onSimNotify(); });
}

void WireSubBarState::select(const std::string& name) {
  wiring_.setCurrentColor(name);
  if (onSelect_) onSelect_(name);
  selected_.setValue(name);
}

// Selecting a wire only marks its colour: the colour of new wires stays the one chosen last.
void WireSubBarState::onSimNotify() {
  const Scene& scene = controller_.notifier().scene();
  if (!scene.selectedWireId) return;
  const auto& wires = scene.wires;
  const auto wire = std::find_if(wires.begin(), wires.end(),
                                 [&](const WireData& w) { return w.id == *scene.selectedWireId; });
  if (wire == wires.end()) return;
  selected_.setValue(wire->color);
}

}  // namespace korvane
