// Observables: a listener list that notifies on demand, and a value holder that notifies only
// when its value really changes. Listeners are held by RAII subscriptions, so an object that
// goes away stops receiving calls without having to remember to unregister.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/id_handle.h"

namespace korvane {

namespace detail {
struct ListenerList {
  struct Entry {
    std::uint64_t id;
    std::function<void()> fn;
  };
  std::vector<Entry> entries;
  std::uint64_t nextId = 1;
  int depth = 0;  // > 0 while notifying: entries are only cleared then, compacted after

  void release(std::uint64_t id) {
    for (auto& e : entries) {
      if (e.id == id) e.fn = nullptr;
    }
    if (depth == 0) compact();
  }
  void compact() {
    std::erase_if(entries, [](const Entry& e) { return !e.fn; });
  }
};
}  // namespace detail

// Ends its listener when destroyed or reset; safe to outlive the notifier.
class Subscription : public detail::IdHandle<detail::ListenerList> {
 public:
  using IdHandle::IdHandle;

  void reset() { release(); }
  bool active() const { return owner() != nullptr; }
};

class ChangeNotifier {
 public:
  ChangeNotifier() = default;
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;
  virtual ~ChangeNotifier() = default;

  // The listener stays registered while the returned subscription lives.
  [[nodiscard]] Subscription addListener(std::function<void()> fn) {
    const auto id = list_->nextId++;
    list_->entries.push_back({id, std::move(fn)});
    return Subscription(list_, id);
  }

  bool hasListeners() const {
    for (const auto& e : list_->entries) {
      if (e.fn) return true;
    }
    return false;
  }

  // Calls every listener registered when the call begins and still registered when its turn
  // comes; listeners may add or drop subscriptions, or destroy the notifier, while it runs.
  void notifyListeners() {
    auto keep = list_;  // the notifier may be destroyed by a listener
    ++keep->depth;
    const auto count = keep->entries.size();
    for (std::size_t i = 0; i < count && i < keep->entries.size(); ++i) {
      auto fn = keep->entries[i].fn;  // a copy: the listener may remove itself
      if (fn) fn();
    }
    if (--keep->depth == 0) keep->compact();
  }

 private:
  std::shared_ptr<detail::ListenerList> list_ = std::make_shared<detail::ListenerList>();
};

// Holds a value; setting an equal value notifies nobody.
template <typename T>
class ValueNotifier : public ChangeNotifier {
 public:
  explicit ValueNotifier(T initial = T{}) : value_(std::move(initial)) {}

  const T& value() const { return value_; }

  void setValue(T v) {
    if (v == value_) return;
    value_ = std::move(v);
    notifyListeners();
  }

 private:
  T value_;
};

}  // namespace korvane
