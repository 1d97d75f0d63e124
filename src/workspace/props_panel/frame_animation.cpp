/*
 * Moves a progress value to a target with two timers: a ticker that interpolates linearly from
 * elapsed time, and a single shot that lands exactly on the target and reports the end. The curve
 * is applied only when the value is handed out.
 */
#include "workspace/props_panel/frame_animation.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvane {

FrameAnimation::FrameAnimation(TimerSource& timers, int ms, anim::CubicBezier curve,
                               std::function<void(double)> onValue)
    : timers_(timers), ms_(ms), curve_(curve), onValue_(std::move(onValue)) {}

void FrameAnimation::set(double progress) {
  progress_ = std::clamp(progress, 0.0, 1.0);
  if (onValue_) onValue_(value());
}

void FrameAnimation::jumpTo(double progress) {
  frames_.cancel();
  end_.cancel();
  set(progress);
}

void FrameAnimation::runTo(double target, std::function<void()> onDone) {
  frames_.cancel();
  end_.cancel();
  const double from = progress_;
  // The full duration shrinks with the distance left: at 200 ms, a run from 0.25 to 1 takes 150
  // ms, and one already at its target finishes at once.
  const int ms = static_cast<int>(std::lround(anim::scaledDuration(ms_) * std::abs(target - from)));
  if (ms <= 0) {
    set(target);
    if (onDone) onDone();
    return;
  }
  frames_ = timers_.ticker([this, from, target, ms](std::int64_t elapsedMs) {
    set(from + (target - from) * std::min(1.0, double(elapsedMs) / ms));
  });
  end_ = timers_.singleShot(ms, [this, target, onDone = std::move(onDone)] {
    frames_.cancel();
    set(target);
    // The callback may destroy this animation's owner: nothing of this is touched after it.
    if (auto done = onDone) done();
  });
}

}  // namespace korvane
