// The fluorescent tube's flicker curve, shared with its tests.
#pragma once

namespace korvane {

// The opacity factor (0..1) of a flickering tube at canvas time t seconds: a 0.6 s cycle that
// dims almost out, brightens to 85 %, dims to 5 % and returns to full, eased between its key
// points.
double fluoroOpacityFromPhase(double t);

}  // namespace korvane
