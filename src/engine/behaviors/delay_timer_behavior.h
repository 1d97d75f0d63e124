/*
 * Declares two timer behaviours by way of the shared KORVANE_BEHAVIOR macro.
 */
#pragma once

#include "engine/behaviors/behavior.h"

namespace korvane {

KORVANE_BEHAVIOR(OnDelayTimerBehavior);
KORVANE_BEHAVIOR(OffDelayTimerBehavior);

}  // namespace korvane
