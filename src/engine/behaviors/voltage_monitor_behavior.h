/*
 * Declares the over/under-voltage and phase-failure relay behaviours.
 */
#pragma once

#include "engine/behaviors/behavior.h"

namespace korvane {

KORVANE_BEHAVIOR(OvuvBehavior);
KORVANE_BEHAVIOR(PhaseFailBehavior);

}  // namespace korvane
