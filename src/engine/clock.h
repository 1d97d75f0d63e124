// The time source handed to every behaviour; also the local time of day for the time switch.
#pragma once

#include <cstdint>

namespace korvane {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t nowMs() const = 0;        // milliseconds since the epoch
  virtual TimeOfDay localTimeOfDay() const = 0;  // wall-clock time in the local zone
  // Microseconds since the epoch (UTC), for times written with microseconds; a clock that only
  // knows milliseconds gives those.
  virtual std::int64_t nowUs() const { return nowMs() * 1000; }
};

class SystemClock final : public Clock {
 public:
  std::int64_t nowMs() const override;
  TimeOfDay localTimeOfDay() const override;
  std::int64_t nowUs() const override;
};

}  // namespace korvane
