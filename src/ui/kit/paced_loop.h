// The clock of a small looping pulse: it runs through a cycle without end and asks for a frame
// only as often as the pulse's look needs, on an injectable timer source, instead of at the
// display's rate. Given the pulse's look as steps, it wakes only when the step changes. It holds
// while its widget cannot be seen and goes on from where it held.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/timer_source.h"
#include "ui/kit/loop_while_seen.h"

class QWidget;

namespace korvane {

class PacedLoop : public QObject {
 public:
  // The display's frame interval, and the slower one that is enough for a fading pulse.
  static constexpr int kDisplayFrameMs = TimerSource::kFrameIntervalMs;
  static constexpr int kPulseFrameMs = 50;    // 20 frames a second
  static constexpr int kFastestPulseMs = 34;  // at most 30 frames a second

  struct Pace {
    int periodMs;                 // one cycle
    int frameMs = kPulseFrameMs;  // between two frames
    // The first milliseconds of each cycle run at the display's rate (a flash), and the cycle's
    // first frame then lands on its start.
    int fastMs = 0;
    // The look at a phase as a step number (what a frame can show). With it, a frame comes at
    // the first phase at least frameMs on whose step differs from the last frame's, and none
    // in between.
    std::function<int(int phaseMs)> step;
  };

  // Starts at once unless the animation duration factor is 0 (then it stays at the cycle's
  // start). Calls onFrame at each frame; the loop belongs to `widget`.
  PacedLoop(QWidget* widget, Pace pace, std::function<void()> onFrame,
            TimerSource& timers = TimerSource::system());
  ~PacedLoop() override;

  // Where the cycle stands now, 0 ≤ phase < periodMs.
  int phaseMs() const;
  // Moves the cycle to `ms` (a still frame for a picture), from where it goes on.
  void setPhase(int ms) { offsetMs_ += ms - phaseMs(); }
  double progress() const { return double(phaseMs()) / pace_.periodMs; }
  // Asking for frames now (false while held out of sight, or with durations off).
  bool running() const { return timer_.isActive(); }
  // The widget's watcher, for a widget painted by something else (a graphics effect).
  LoopWhileSeen* seen() const { return seen_; }

 private:
  std::int64_t elapsedMs() const;  // cycle time since the start, without held stretches
  void setRunning(bool run);
  void schedule(std::int64_t dueMs);
  void frame();
  std::int64_t nextStep(std::int64_t fromMs, std::int64_t earliestMs) const;

  Pace pace_;
  std::function<void()> onFrame_;
  TimerSource& timers_;
  // The watcher belongs to the widget, which may outlive the loop: it goes with the loop.
  QPointer<LoopWhileSeen> seen_;
  TimerHandle timer_;
  double scale_ = 0;            // wall ms per cycle ms (the duration factor); 0: still
  std::int64_t startMs_ = 0;    // on the source's clock, moved on by each held stretch
  std::int64_t heldAtMs_ = -1;  // when it was held, or -1
  std::int64_t dueMs_ = 0;      // the next frame's time, in cycle time
  std::int64_t offsetMs_ = 0;   // added to the cycle time by setPhase
  std::optional<int> shown_;    // the step of the last frame
};

}  // namespace korvane
