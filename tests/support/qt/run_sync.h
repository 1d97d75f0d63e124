// Runs a task to completion on a local event loop: the task's exception is rethrown and a task
// that does not finish within the timeout fails the test (QCoro::waitFor would hang instead).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace korvane::testing {

namespace detail {

template <typename T>
struct SyncState {
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr error;
  bool done = false;
  QEventLoop* loop = nullptr;
  std::optional<QCoro::Task<void>> driver;  // kept so a timed-out task is never destroyed mid-way
};

// Parameters by value: a coroutine must not hold references across its first suspension.
template <typename T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::shared_ptr<SyncState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      auto v = co_await std::move(task);
      state->value.emplace(std::move(v));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
  if (state->loop) state->loop->quit();
}

// A finished task's value, or its exception rethrown.
template <typename T>
T resultOf(SyncState<T>& state) {
  state.driver.reset();  // its frame holds the state: drop it, or the two keep each other
  if (state.error) std::rethrow_exception(state.error);
  if constexpr (!std::is_void_v<T>) return std::move(*state.value);
}

}  // namespace detail

// Runs the event loop until the condition holds or the timeout passes; gives the condition.
// Unlike QTest::qWaitFor it never sleeps between events, so many short waits stay cheap.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  QDeadlineTimer deadline(timeout);
  while (!condition() && !deadline.hasExpired()) {
    QTimer wake;  // the longest one wait may block
    wake.start(std::chrono::milliseconds(50));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return condition();
}

template <typename T>
T runSync(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  auto state = std::make_shared<detail::SyncState<T>>();
  state->driver.emplace(detail::driveTask<T>(std::move(task), state));
  if (!state->done) {
    QEventLoop loop;
    state->loop = &loop;
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    state->loop = nullptr;
  }
  if (!state->done) {
    ADD_FAILURE() << "runSync: the task did not finish within " << timeout.count() << " ms";
    throw std::runtime_error("runSync timed out");
  }
  return detail::resultOf(*state);
}

// Runs a task while drive moves the world on in place of an event loop (drive gets whether the
// task has finished, and returns once it has or nothing more can happen): for a test that alone
// decides what happens when. A task drive leaves unfinished throws.
template <typename T, typename Drive>
T runDriven(QCoro::Task<T> task, Drive drive) {
  auto state = std::make_shared<detail::SyncState<T>>();
  state->driver.emplace(detail::driveTask<T>(std::move(task), state));
  drive([&state] { return state->done; });
  if (!state->done) throw std::runtime_error("runDriven: the task did not finish");
  return detail::resultOf(*state);
}

}  // namespace korvane::testing
