// A coroutine that works for a QObject (a page, a controller) checks after every co_await that the
// object still lives before it touches it again.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "core/timer_source.h"

namespace korvane {

//   OwnerGuard guard(this);
//   auto rows = co_await store.list();
//   if (!guard) co_return;  // closed meanwhile: touch nothing
template <typename T = QObject>
class OwnerGuard {
 public:
  explicit OwnerGuard(T* owner) : owner_(owner) {}

  bool alive() const { return !owner_.isNull(); }
  explicit operator bool() const { return alive(); }
  T* get() const { return owner_.data(); }  // null once the owner is destroyed

 private:
  QPointer<T> owner_;
};

template <typename T>
OwnerGuard(T*) -> OwnerGuard<T>;

// Runs fn once the events already queued (layout, painting) are handled, unless the owner is
// destroyed first; what fn throws goes to the error hooks.
void afterNextFrame(QObject* owner, std::function<void()> fn,
                    TimerSource& timers = TimerSource::system());

}  // namespace korvane
