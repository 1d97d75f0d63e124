/*
 * Declares the power supply and transfer switch behaviours.
 */
#pragma once

#include "engine/behaviors/behavior.h"

namespace korvane {

KORVANE_BEHAVIOR(PsuBehavior);
KORVANE_BEHAVIOR(AtsBehavior);

}  // namespace korvane
