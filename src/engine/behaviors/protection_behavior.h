/*
 * Declares the three protection behaviours, each through one KORVANE_BEHAVIOR use.
 */
#pragma once

#include "engine/behaviors/behavior.h"

namespace korvane {

KORVANE_BEHAVIOR(FaultSweepBehavior);
KORVANE_BEHAVIOR(BreakerOvercurrentBehavior);
KORVANE_BEHAVIOR(RcdBehavior);

}  // namespace korvane
