#include "engine/behaviors/delay_timer_behavior.h"

#include <algorithm>

#include "engine/behaviors/device_readings.h"
#include "engine/mna_solver.h"

namespace korvane {

namespace {

constexpr double kDefaultDelayS = 5;

// Scratch keys of a countdown in the component's transient map.
constexpr const char* kRunning = "_timerRunning";
constexpr const char* kElapsed = "_elapsed";
constexpr const char* kTrWasLive = "_trWasLive";

// A negative delay is used as given: it ends the countdown on the pass that starts it.
double timeS(const CompInstance& comp) { return propOr(comp, "timeS", kDefaultDelayS); }

struct TimerInputs {
  bool supplied = false;   // A1 live and A2 reached at any voltage
  bool trLive = false;     // TR above 0 V
  bool trPresent = false;  // TR reached at all; an unconnected TR never drops the output
};

TimerInputs readInputs(const CompInstance& comp, const SolveResult& result) {
  const NodeV* tr = nodeAt(result, comp, "TR");
  return {isLive(nodeAt(result, comp, "A1")) && nodeAt(result, comp, "A2") != nullptr, isLive(tr),
          tr != nullptr};
}

// Consumes a pending manual start; only called while supplied, so a start given without
// supply waits for it.
bool takeManualStart(CompInstance& comp) {
  if (!isTrue(comp.props, "_manualStart")) return false;
  putProp(comp, "_manualStart", false);
  return true;
}

void startCountdown(Json& scratch) {
  scratch[kRunning] = true;
  scratch[kElapsed] = 0.0;
}

void stopCountdown(Json& scratch) {
  scratch[kRunning] = false;
  scratch[kElapsed] = 0.0;
}

// Advances a running countdown by one step; true when the delay has run out. The elapsed
// time is a sum of steps, so the tick on which it ends follows double arithmetic.
bool countdownEnded(Json& scratch, double delay, double dt) {
  const double elapsed = numberAt(scratch, kElapsed).value_or(0);
  if (elapsed >= delay) {
    scratch[kRunning] = false;
    return true;
  }
  scratch[kElapsed] = elapsed + dt;
  return false;
}

// Losing the supply forgets the countdown and the trigger memory and drops the output.
void dropUnsupplied(const CompInstance& comp, Json& scratch, StateDelta& delta) {
  if (!comp.energized && !isTrue(scratch, kRunning)) return;
  stopCountdown(scratch);
  scratch[kTrWasLive] = false;
  requestPulledIn(delta, comp, false);
}

void flushTimerDisplay(CompInstance& comp, const Json& scratch) {
  const bool running = isTrue(scratch, kRunning);
  putProp(comp, "_timerRunning", running);
  if (!running) {
    putProp(comp, "_timerRemain", nullptr);
    return;
  }
  const double delay = timeS(comp);
  const double remain = delay - numberAt(scratch, kElapsed).value_or(0);
  putProp(comp, "_timerRemain", std::max(0.0, std::min(remain, delay)));
}

void applyOnDelay(CompInstance& comp, const SolveResult& result, StateDelta& delta,
                  TransientStore& store, double dt) {
  Json& scratch = store.get(comp.id);
  const TimerInputs in = readInputs(comp, result);
  if (in.supplied) {
    const bool manual = takeManualStart(comp);
    const bool rising = in.trLive && !isTrue(scratch, kTrWasLive);
    if ((rising || manual) && !isTrue(scratch, kRunning) && !comp.energized) {
      startCountdown(scratch);
    }
    scratch[kTrWasLive] = in.trLive;
    if (isTrue(scratch, kRunning) && !comp.energized && countdownEnded(scratch, timeS(comp), dt)) {
      requestPulledIn(delta, comp, true);
    }
    // The output holds while the trigger stays live; with TR unconnected, until supply goes.
    if (comp.energized && in.trPresent && !in.trLive) requestPulledIn(delta, comp, false);
  } else {
    dropUnsupplied(comp, scratch, delta);
  }
  flushTimerDisplay(comp, scratch);
}

void applyOffDelay(CompInstance& comp, const SolveResult& result, StateDelta& delta,
                   TransientStore& store, double dt) {
  Json& scratch = store.get(comp.id);
  const TimerInputs in = readInputs(comp, result);
  if (in.supplied) {
    const bool manual = takeManualStart(comp);
    const bool trWasLive = isTrue(scratch, kTrWasLive);
    const bool running = isTrue(scratch, kRunning);
    if ((in.trLive && !trWasLive) || manual) {
      if (running) stopCountdown(scratch);
      requestPulledIn(delta, comp, true);
    } else if (in.trLive && running) {
      stopCountdown(scratch);
    } else if (!in.trLive && trWasLive && comp.energized && !running) {
      startCountdown(scratch);
    }
    // A manual start with a dead trigger acts as a pulse: the next pass sees it fall.
    scratch[kTrWasLive] = in.trLive || manual;
    if (isTrue(scratch, kRunning) && countdownEnded(scratch, timeS(comp), dt) && comp.energized) {
      requestPulledIn(delta, comp, false);
    }
  } else {
    dropUnsupplied(comp, scratch, delta);
  }
  flushTimerDisplay(comp, scratch);
}

}  // namespace

void OnDelayTimerBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                                 StateDelta& delta, const Clock&, TransientStore& store,
                                 double dt) const {
  for (CompInstance* c : componentsOfType(snapshot, delta, {"timer_on"})) {
    applyOnDelay(*c, result, delta, store, dt);
  }
}

void OffDelayTimerBehavior::apply(const Snapshot& snapshot, const SolveResult& result,
                                  StateDelta& delta, const Clock&, TransientStore& store,
                                  double dt) const {
  for (CompInstance* c : componentsOfType(snapshot, delta, {"timer_off"})) {
    applyOffDelay(*c, result, delta, store, dt);
  }
}

}  // namespace korvane
