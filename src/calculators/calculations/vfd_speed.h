// Drive frequency to motor shaft speed: synchronous speed from the pole count, slip applied.
#pragma once

namespace korvane {

struct VfdResult {
  double synchronous = 0;  // rpm
  double actual = 0;       // rpm, slip-corrected
};

// `frequency` in hertz, `slip` as a fraction. No checks.
VfdResult vfd(int poles, double frequency, double slip);

}  // namespace korvane
