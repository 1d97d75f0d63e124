#include "core/owner_guard.h"

#include <QCoro/QCoroTask>

#include "core/task_helpers.h"

namespace korvane {
namespace {

// Parameters by value: the coroutine outlives the caller's arguments.
QCoro::Task<void> runAfterNextFrame(OwnerGuard<QObject> guard, std::function<void()> fn,
                                    TimerSource* timers) {
  auto frame = timers->sleep(0);
  co_await std::move(frame);
  if (guard) fn();
}

}  // namespace

void afterNextFrame(QObject* owner, std::function<void()> fn, TimerSource& timers) {
  fireAndForget(runAfterNextFrame(OwnerGuard<QObject>(owner), std::move(fn), &timers));
}

}  // namespace korvane
