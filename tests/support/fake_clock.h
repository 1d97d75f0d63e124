// A clock that tests set by hand.
#pragma once

#include "engine/clock.h"

namespace korvane::testing {

class FakeClock final : public Clock {
 public:
  std::int64_t nowMs() const override { return nowMs_; }
  TimeOfDay localTimeOfDay() const override { return timeOfDay_; }

  void setNowMs(std::int64_t ms) { nowMs_ = ms; }
  void setTimeOfDay(int hour, int minute, int second = 0) { timeOfDay_ = {hour, minute, second}; }

 private:
  std::int64_t nowMs_ = 0;
  TimeOfDay timeOfDay_{12, 0, 0};
};

}  // namespace korvane::testing
