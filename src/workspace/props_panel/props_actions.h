// Which operating buttons the properties panel offers for a component: a table by type id and
// state, then the editing buttons every component has. Pure data, so tests read it directly.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/models/component.h"
#include "workspace/props_panel/pbtn.h"

namespace korvane {

class SimController;

struct PanelAction {
  QString label;
  BtnV look = BtnV::normal;
  // Runs the operation on the component's id; empty for an inert button.
  std::function<void(SimController&, const std::string& id)> call;
  bool hold = false;  // the press-and-hold button of a momentary device
};

// The type's buttons in table order; none for a type without a row.
std::vector<PanelAction> typeActions(const CompInstance& c, bool running);
// Rotate, duplicate and remove.
std::vector<PanelAction> editActions();

// The position a cam switch or selector reads from its state word: 0, 1 or 2; 0 for a word that
// is not one of them.
int cyclePosition(const std::string& state);
// The names of positions 0, 1 and 2: the selector's, else the cam switches'.
const std::array<const char*, 3>& positionNames(std::string_view typeId);

}  // namespace korvane
