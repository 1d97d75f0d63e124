// The buzzer's sound waves: three in flight, a third of a 0.4 s period apart.
#pragma once

#include <array>

namespace korvane {

struct BuzzerWave {
  double age;       // 0 new, approaching 1 old
  double halfSpan;  // of the box width
  double y;         // of the box height
  double radius;    // of the box width
  double opacity;
  double width;
};

// The waves at canvas time t (seconds), youngest pattern first (k = 0, 1, 2).
std::array<BuzzerWave, 3> buzzerWaves(double t);

}  // namespace korvane
