// A timer source whose time moves only when a test calls advance(); optionally keeps a FakeClock
// in step, so "now" and the timers agree.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/timer_source.h"
#include "support/fake_clock.h"

namespace korvane::testing {

class FakeTimerSource final : public TimerSource {
 public:
  explicit FakeTimerSource(FakeClock* clock = nullptr);
  ~FakeTimerSource() override;
  FakeTimerSource(const FakeTimerSource&) = delete;
  FakeTimerSource& operator=(const FakeTimerSource&) = delete;

  TimerHandle singleShot(int ms, std::function<void()> fn) override;
  TimerHandle repeating(int ms, std::function<void()> fn) override;
  TimerHandle ticker(std::function<void(std::int64_t elapsedMs)> fn) override;

  // Moves time on by ms, firing every timer that falls due on the way in due order (equal times
  // in the order they were set), including timers that callbacks set meanwhile. Each callback
  // sees nowMs() (and the clock) at its own due time.
  void advance(std::int64_t ms);
  // Moves time on to each timer still set in turn until none is left, so that the detached
  // tasks a test started (sleeps whose owners have closed) end before the test does. Run it
  // after closing what the test opened; a repeating timer still running stops it after
  // kRunOutLimit steps.
  static constexpr int kRunOutLimit = 1000;
  void runOut();

  std::int64_t nowMs() const override;  // milliseconds since the source was made
  int pendingCount() const;             // timers set and not yet fired or cancelled
  int startedCount() const;             // timers set since the source was made
  // When the next timer falls due (in nowMs() terms), or none when no timer is set.
  std::optional<std::int64_t> nextDueMs() const;

 private:
  class Registry;
  std::shared_ptr<Registry> registry_;
};

}  // namespace korvane::testing
