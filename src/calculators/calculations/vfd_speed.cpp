/*
 * Turns frequency into shaft speed: 4 poles at 50 Hz give 1500 rpm, less slip.
 */
#include "calculators/calculations/vfd_speed.h"

namespace korvane {

VfdResult vfd(int poles, double frequency, double slip) {
  const double synchronous = frequency * 120 / poles;
  return {synchronous, (1 - slip) * synchronous};
}

}  // namespace korvane
