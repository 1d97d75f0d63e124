/*
 * Runs a pulse on single-shot timers: frame() works out the next due time, schedules it, then
 * calls `onFrame_` unless the look's step is unchanged. Due times and phases are in cycle time,
 * and schedule() turns them into wall time through `scale_`. The watcher holds and resumes the
 * loop through setRunning().
 */
#include "ui/kit/paced_loop.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "ui/kit/animation.h"
#include "ui/kit/loop_while_seen.h"

namespace korvane {

PacedLoop::PacedLoop(QWidget* widget, Pace pace, std::function<void()> onFrame, TimerSource& timers)
    : QObject(widget),
      pace_(pace),
      onFrame_(std::move(onFrame)),
      timers_(timers),
      seen_(new LoopWhileSeen(widget, [this](bool run) { setRunning(run); })) {
  pace_.periodMs = std::max(pace_.periodMs, 1);
  const int scaled = anim::scaledDuration(pace_.periodMs);
  if (scaled <= 0) return;
  scale_ = double(scaled) / pace_.periodMs;
  startMs_ = timers_.nowMs();
  schedule(0);
}

PacedLoop::~PacedLoop() { delete seen_; }

std::int64_t PacedLoop::elapsedMs() const {
  if (scale_ <= 0) return offsetMs_;
  const std::int64_t now = heldAtMs_ >= 0 ? heldAtMs_ : timers_.nowMs();
  return offsetMs_ + std::llround(double(now - startMs_) / scale_);
}

int PacedLoop::phaseMs() const {
  const std::int64_t period = pace_.periodMs;
  // setPhase() can bring the elapsed time below zero: -30 in a period of 1000 gives 970.
  return int(((elapsedMs() % period) + period) % period);
}

void PacedLoop::schedule(std::int64_t dueMs) {
  dueMs_ = dueMs;
  const auto wait = std::llround(double(dueMs - elapsedMs()) * scale_);
  timer_ = timers_.singleShot(int(std::max<std::int64_t>(wait, 1)), [this] { frame(); });
}

std::int64_t PacedLoop::nextStep(std::int64_t fromMs, std::int64_t earliestMs) const {
  // A whole cycle on without a change: a look that stands still wakes once a cycle.
  const auto stepAt = [this](std::int64_t ms) { return pace_.step(int(ms % pace_.periodMs)); };
  const int from = stepAt(fromMs);
  std::int64_t at = earliestMs;
  while (at < fromMs + pace_.periodMs && stepAt(at) == from) ++at;
  return at;
}

void PacedLoop::frame() {
  // A timer that fires a little early still counts as on time; otherwise the phase would fall
  // short of the due step.
  const std::int64_t now = std::max(elapsedMs(), dueMs_);
  const std::int64_t phase = now % pace_.periodMs;
  std::int64_t next = now + pace_.frameMs;
  if (phase < pace_.fastMs) {
    next = now + kDisplayFrameMs;
  } else if (pace_.fastMs > 0) {
    next = std::min(next, now - phase + pace_.periodMs);  // the next flash from its start
  }
  if (pace_.step) next = nextStep(now, next);
  // Scheduled before the frame runs, because the watcher may hold the loop below and must find
  // this timer to cancel.
  schedule(next);
  if (pace_.step) {
    // A frame that would paint the same pixels is left out.
    const int step = pace_.step(int(phase));
    if (shown_ == step) {
      seen_->frame();
      return;
    }
    shown_ = step;
  }
  onFrame_();
  seen_->frame();  // may hold the loop
}

void PacedLoop::setRunning(bool run) {
  if (scale_ <= 0 || run == (heldAtMs_ < 0)) return;
  if (!run) {
    heldAtMs_ = timers_.nowMs();
    timer_.cancel();
    return;
  }
  // Leaves the held time out: started at 0, held at 300 and resumed at 800, the start becomes 500
  // and the elapsed time stays 300 at scale 1.
  startMs_ += timers_.nowMs() - heldAtMs_;
  heldAtMs_ = -1;
  schedule(elapsedMs());
}

}  // namespace korvane
