// Every timer, delay and per-frame ticker goes through a TimerSource, so tests drive time by
// hand (FakeTimerSource in the Qt test support) instead of sleeping.
#pragma once

#include <QCoro/QCoroFwd>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "core/id_handle.h"

namespace korvane {

namespace detail {
// What a timer handle reaches back into; implemented by each source's shared registry.
class TimerRegistry {
 public:
  virtual ~TimerRegistry() = default;
  virtual void release(std::uint64_t id) = 0;  // stops the timer
  virtual bool isActive(std::uint64_t id) const = 0;
};
}  // namespace detail

// Stops its timer when destroyed or cancelled; safe to outlive the source and to be dropped from
// inside the timer's own callback.
class TimerHandle : public detail::IdHandle<detail::TimerRegistry> {
 public:
  using IdHandle::IdHandle;

  void cancel() { release(); }
  // False once cancelled, once a single shot has fired, or once the source is gone.
  bool isActive() const {
    const auto registry = owner();
    return registry && registry->isActive(id());
  }
};

class TimerSource {
 public:
  // The per-frame ticker's rate, and its period in whole milliseconds (ticks come 16 or 17 ms
  // apart, 60 a second).
  static constexpr int kFramesPerSecond = 60;
  static constexpr int kFrameIntervalMs = 16;

  virtual ~TimerSource() = default;

  // Calls fn once, ms milliseconds from now (a negative delay counts as 0).
  [[nodiscard]] virtual TimerHandle singleShot(int ms, std::function<void()> fn) = 0;
  // Calls fn every ms milliseconds (at least 1) until the handle goes.
  [[nodiscard]] virtual TimerHandle repeating(int ms, std::function<void()> fn) = 0;
  // Calls fn once a frame with the milliseconds since the ticker started.
  [[nodiscard]] virtual TimerHandle ticker(std::function<void(std::int64_t elapsedMs)> fn) = 0;
  // Milliseconds on this source's steady clock (since it was made), the time its timers keep.
  virtual std::int64_t nowMs() const = 0;

  // Finishes ms milliseconds from now. A sleep whose source is destroyed first never finishes.
  QCoro::Task<void> sleep(int ms);

  // The process's real source on Qt's timers, for the thread that first asks (the GUI thread).
  static TimerSource& system();
};

// The real source: Qt timers on one internal object of the thread that creates it.
class QtTimerSource final : public TimerSource {
 public:
  QtTimerSource();
  ~QtTimerSource() override;
  QtTimerSource(const QtTimerSource&) = delete;
  QtTimerSource& operator=(const QtTimerSource&) = delete;

  TimerHandle singleShot(int ms, std::function<void()> fn) override;
  TimerHandle repeating(int ms, std::function<void()> fn) override;
  TimerHandle ticker(std::function<void(std::int64_t elapsedMs)> fn) override;
  std::int64_t nowMs() const override;

 private:
  class Registry;
  std::shared_ptr<Registry> registry_;
  std::int64_t startNs_;
};

}  // namespace korvane
