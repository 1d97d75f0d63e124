// Runs a piece of blocking work (a folder scan, many file moves) on Qt's global thread pool and
// gives its result back on the thread that awaited it, so the UI keeps painting meanwhile.
#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QThreadPool>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "core/completion.h"

namespace korvane {

// Test-only: while set, every piece of work runs in place on the awaiting thread, for a test that
// replays a seeded order of events exactly. Off by default.
inline std::atomic<bool>& offThreadWorkInPlaceForTests() {
  static std::atomic<bool> inPlace{false};
  return inPlace;
}

// work must touch nothing the awaiting thread may change or destroy meanwhile: hand it copies.
// Its exception is rethrown to the awaiter. Without an application object (no event loop to
// resume on) the work runs in place.
template <typename T>
QCoro::Task<T> runOffThread(std::function<T()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || offThreadWorkInPlaceForTests()) co_return work();
  auto done = std::make_shared<Completion<T>>();
  QThreadPool::globalInstance()->start([work = std::move(work), done, app] {
    std::shared_ptr<T> value;
    std::exception_ptr error;
    try {
      value = std::make_shared<T>(work());
    } catch (...) {
      error = std::current_exception();
    }
    QMetaObject::invokeMethod(
        app,
        [done, value, error] {
          if (error) {
            done->completeWithError(error);
          } else {
            done->complete(std::move(*value));
          }
        },
        Qt::QueuedConnection);
  });
  auto waiting = done->wait();
  co_return co_await std::move(waiting);
}

}  // namespace korvane
