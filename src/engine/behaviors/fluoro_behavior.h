/*
 * Declares the starter and fitting behaviours; the starter's runs first each pass.
 */
#pragma once

#include "engine/behaviors/behavior.h"

namespace korvane {

KORVANE_BEHAVIOR(FlStarterBehavior);
KORVANE_BEHAVIOR(FluoroBehavior);

}  // namespace korvane
