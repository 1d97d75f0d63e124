// The fan-coil unit's fan: its speed step and how far the fan has turned.
#pragma once

#include "engine/models/component.h"

namespace korvane {

// The "speed" property as a whole decimal number held to 1..5; 1 when it is none.
int fancoilSpeed(const CompInstance& c);

// The fan's angle in radians at time t for speed n (1..5): one clockwise turn per 2.4, 1.6, 1.0,
// 0.6 or 0.35 s.
double fancoilFanAngle(int speed, double t);

}  // namespace korvane
