// Starting tasks without waiting for them, and waiting for them with a time limit. An error of a
// task that nobody awaits any more goes to the error hooks; it never vanishes.
#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/completion.h"
#include "core/error_hooks.h"
#include "core/timer_source.h"

namespace korvane {

// Runs the task on its own; what it throws goes to the error hooks.
void fireAndForget(QCoro::Task<void> task);

namespace detail {

template <typename T>
struct Race {
  using Result = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
  Result result{};
  std::exception_ptr error;
  bool settled = false;
  Completion<void> finished;

  void settle() {
    settled = true;
    finished.complete();
  }
};

// Awaits the task for the race; once the race is decided its outcome only matters if it throws.
template <typename T>
QCoro::Task<void> runContender(QCoro::Task<T> task, std::shared_ptr<Race<T>> race) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      if (!race->settled) {
        race->result = true;
        race->settle();
      }
    } else {
      auto value = co_await std::move(task);
      if (!race->settled) {
        race->result.emplace(std::move(value));
        race->settle();
      }
    }
  } catch (...) {
    if (race->settled) {
      ErrorHooks::report(std::current_exception());
    } else {
      race->error = std::current_exception();
      race->settle();
    }
  }
}

template <typename T>
QCoro::Task<typename Race<T>::Result> awaitRace(std::shared_ptr<Race<T>> race,
                                                TimerHandle deadline) {
  auto finished = race->finished.wait();
  co_await std::move(finished);
  deadline.cancel();
  if (race->error) std::rethrow_exception(race->error);
  co_return std::move(race->result);
}

}  // namespace detail

// The task's value if it finishes within ms milliseconds on the timer source, else none; an
// error it raises in time is rethrown. A task that runs late still finishes, and what it throws
// then goes to the error hooks. For a task without value the answer is whether it finished in
// time.
template <typename T>
QCoro::Task<typename detail::Race<T>::Result> withTimeout(
    QCoro::Task<T> task, int ms, TimerSource& timers = TimerSource::system()) {
  auto race = std::make_shared<detail::Race<T>>();
  auto deadline = timers.singleShot(ms, [race] {
    if (!race->settled) race->settle();
  });
  // Detached: its frame frees itself when the task ends, however late.
  detail::runContender<T>(std::move(task), race);
  return detail::awaitRace<T>(std::move(race), std::move(deadline));
}

}  // namespace korvane
