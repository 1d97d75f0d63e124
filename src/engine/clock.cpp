/*
 * Reads the system clock as whole milliseconds or microseconds since the epoch, and as the hour,
 * minute and second of the local zone.
 */
#include "engine/clock.h"

#include <chrono>
#include <ctime>

namespace korvane {

std::int64_t SystemClock::nowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::nowUs() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

TimeOfDay SystemClock::localTimeOfDay() const {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The two platform calls take their arguments in opposite order.
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace korvane
