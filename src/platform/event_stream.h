// A stream of values with RAII subscriptions: each published value reaches the listeners that
// are subscribed at that moment; equal values in a row are all delivered.
#pragma once

#include <functional>
#include <memory>

#include "core/notifier.h"

namespace korvane {

template <typename T>
class EventStream {
 public:
  // The listener stays registered while the returned subscription lives.
  [[nodiscard]] Subscription listen(std::function<void(const T&)> listener) {
    // The listener holds the shared slot, not the stream: a listener may destroy the stream
    // while later listeners of the same value still run.
    return notifier_.addListener([slot = slot_, listener = std::move(listener)] {
      if (slot->current) listener(*slot->current);
    });
  }

  bool hasListeners() const { return notifier_.hasListeners(); }

  void publish(const T& value) {
    auto slot = slot_;
    const T* outer = slot->current;  // a listener may publish again
    slot->current = &value;
    notifier_.notifyListeners();
    slot->current = outer;
  }

 private:
  struct Slot {
    const T* current = nullptr;
  };
  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
  ChangeNotifier notifier_;
};

}  // namespace korvane
