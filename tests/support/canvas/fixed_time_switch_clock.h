// Holds the time switch bodies on a fixed time of day for a test, so that what they draw never
// turns with the minute while the test runs.
#pragma once

#include "canvas/component_render/timer_renderer.h"
#include "support/fake_clock.h"

namespace korvane::testing {

class FixedTimeSwitchClock {
 public:
  FixedTimeSwitchClock(int hour, int minute) {
    clock_.setTimeOfDay(hour, minute);
    setTimeSwitchClock(&clock_);
  }
  ~FixedTimeSwitchClock() { setTimeSwitchClock(nullptr); }
  FixedTimeSwitchClock(const FixedTimeSwitchClock&) = delete;
  FixedTimeSwitchClock& operator=(const FixedTimeSwitchClock&) = delete;

 private:
  FakeClock clock_;
};

}  // namespace korvane::testing
