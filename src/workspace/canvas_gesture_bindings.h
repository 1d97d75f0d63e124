// What the canvas's gesture layer asks and tells, bound to the page's controllers and notifiers.
#pragma once

#include "interaction/viewport_controller.h"

namespace korvane {

class SimulatorPageState;

// Terminal hit radii in logical pixels: a finger is less precise than a mouse.
inline constexpr double kTouchTerminalRadius = 20;
inline constexpr double kPointerTerminalRadius = 14;

// The 22 callbacks of the gesture layer over `page`, which must outlive them.
ViewportGestureCallbacks canvasGestureBindings(SimulatorPageState& page);

}  // namespace korvane
