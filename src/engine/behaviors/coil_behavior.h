/*
 * Declares the behaviours for coil-operated devices, control-input relays and auxiliary contact
 * blocks.
 */
#pragma once

#include "engine/behaviors/behavior.h"

namespace korvane {

KORVANE_BEHAVIOR(CoilBehavior);
KORVANE_BEHAVIOR(SsrBehavior);
KORVANE_BEHAVIOR(AutoRelayBehavior);
KORVANE_BEHAVIOR(ContAuxBehavior);

}  // namespace korvane
