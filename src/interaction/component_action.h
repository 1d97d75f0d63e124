// What a tap does to each kind of component on the canvas.
#pragma once

#include <string_view>

#include "engine/models/component.h"

namespace korvane {

enum class ComponentAction { none, toggle, toggleGang, energize, toggleLoad, reset, momentary };

// From the component's type and, for protective devices, whether its state is "trip".
ComponentAction getComponentAction(const CompInstance& c);

// Whether a rule of the action table names the type (by id or by prefix); every other type is
// left alone by taps all the same.
bool hasComponentActionRule(std::string_view typeId);

}  // namespace korvane
