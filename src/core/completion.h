// A result that arrives once and that any number of coroutines can await: each waiter gets the
// value (a copy) or the error, and a waiter that comes after the result gets it at once.
#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace korvane {

namespace detail {

template <typename T>
struct CompletionState {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>>;
  Stored value{};
  std::exception_ptr error;
  bool done = false;
  std::vector<std::coroutine_handle<>> waiters;

  // Waiters resume here, in the order they began to wait; one may add new waiters or drop the
  // Completion while the others wait their turn.
  void settle() {
    done = true;
    auto resuming = std::move(waiters);
    waiters.clear();
    for (auto waiter : resuming) waiter.resume();
  }

  struct Awaiter {
    std::shared_ptr<CompletionState> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
    T await_resume() const {
      if (state->error) std::rethrow_exception(state->error);
      if constexpr (!std::is_void_v<T>) return *state->value;
    }
  };
};

// Parameter by value: the state must outlive the Completion object while anyone waits.
template <typename T>
QCoro::Task<T> awaitCompletion(std::shared_ptr<CompletionState<T>> state) {
  typename CompletionState<T>::Awaiter awaiter{std::move(state)};
  co_return co_await awaiter;
}

}  // namespace detail

template <typename T = void>
class Completion {
 public:
  Completion() = default;
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;
  Completion(Completion&&) noexcept = default;
  Completion& operator=(Completion&&) noexcept = default;

  bool isCompleted() const { return state_->done; }

  // Each completes once: a later call changes nothing and returns false. Waiters resume inside
  // the call.
  template <typename U = T>
  requires(!std::is_void_v<U>) bool complete(U value) {
    if (state_->done) return false;
    state_->value.emplace(std::move(value));
    settle();
    return true;
  }
  template <typename U = T>
  requires std::is_void_v<U>
  bool complete() {
    if (state_->done) return false;
    settle();
    return true;
  }
  bool completeWithError(std::exception_ptr error) {
    if (state_->done) return false;
    state_->error = std::move(error);
    settle();
    return true;
  }

  // A waiter left waiting when the Completion is destroyed unfinished never resumes.
  QCoro::Task<T> wait() const { return detail::awaitCompletion<T>(state_); }

 private:
  void settle() {
    auto state = state_;  // a waiter may destroy this Completion while the others resume
    state->settle();
  }

  std::shared_ptr<detail::CompletionState<T>> state_ =
      std::make_shared<detail::CompletionState<T>>();
};

}  // namespace korvane
