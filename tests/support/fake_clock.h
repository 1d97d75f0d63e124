// A clock that tests set by hand. It holds one instant, so the millisecond and microsecond
// readings always agree whichever setter was used.
#pragma once

#include "engine/clock.h"

namespace korvane::testing {

class FakeClock final : public Clock {
 public:
  // Milliseconds round toward the past, as for a real clock between two milliseconds.
  std::int64_t nowMs() const override {
    return nowUs_ >= 0 ? nowUs_ / 1000 : -((-nowUs_ + 999) / 1000);
  }
  std::int64_t nowUs() const override { return nowUs_; }
  TimeOfDay localTimeOfDay() const override { return timeOfDay_; }

  void setNowMs(std::int64_t ms) { nowUs_ = ms * 1000; }
  void setNowUs(std::int64_t us) { nowUs_ = us; }
  void advanceMs(std::int64_t ms) { nowUs_ += ms * 1000; }
  void setTimeOfDay(int hour, int minute, int second = 0) { timeOfDay_ = {hour, minute, second}; }

 private:
  std::int64_t nowUs_ = 0;
  TimeOfDay timeOfDay_{12, 0, 0};
};

}  // namespace korvane::testing
