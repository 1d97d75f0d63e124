#include "core/task_helpers.h"

namespace korvane {
namespace {

QCoro::Task<void> runDetached(QCoro::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    ErrorHooks::report(std::current_exception());
  }
}

}  // namespace

void fireAndForget(QCoro::Task<void> task) {
  // The returned task is dropped at once; its frame frees itself at the end.
  runDetached(std::move(task));
}

}  // namespace korvane
