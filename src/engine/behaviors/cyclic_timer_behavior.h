/*
 * Declares the behaviour that alternates a timer's output between two phases.
 */
#pragma once

#include "engine/behaviors/behavior.h"

namespace korvane {

KORVANE_BEHAVIOR(CyclicTimerBehavior);

}  // namespace korvane
