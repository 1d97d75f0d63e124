// A value that runs between 0 and 1 along a curve on a timer source's frames, so tests move it
// with a fake source. Like a controller that may reverse halfway: a run from the middle takes
// the matching share of the full duration.
#pragma once

#include <functional>

#include "core/timer_source.h"
#include "ui/kit/animation.h"

namespace korvane {

class FrameAnimation {
 public:
  // `ms` is the duration of a full run (times the global duration factor); onValue gets the
  // curved value on every frame.
  FrameAnimation(TimerSource& timers, int ms, anim::CubicBezier curve,
                 std::function<void(double)> onValue);

  // Runs from the present progress to `target` (0 or 1); onDone runs once it arrives. A new run
  // replaces the one under way, whose onDone then never runs. At duration 0 both happen at once.
  void runTo(double target, std::function<void()> onDone = {});
  // Jumps to `progress` and stops.
  void jumpTo(double progress);

  double progress() const { return progress_; }  // linear, 0..1
  double value() const { return curve_.valueAt(progress_); }
  bool running() const { return end_.isActive(); }

 private:
  void set(double progress);

  TimerSource& timers_;
  int ms_;
  anim::CubicBezier curve_;
  std::function<void(double)> onValue_;
  double progress_ = 0;
  TimerHandle frames_;
  TimerHandle end_;
};

}  // namespace korvane
