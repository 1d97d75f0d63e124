/*
 * Declares the behaviours that set load running states and tower lamps.
 */
#pragma once

#include "engine/behaviors/behavior.h"

namespace korvane {

KORVANE_BEHAVIOR(LoadStateBehavior);
KORVANE_BEHAVIOR(TowerLightBehavior);

}  // namespace korvane
