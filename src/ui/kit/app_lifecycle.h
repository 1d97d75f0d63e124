// The application's lifecycle as the root view follows it: the window system's application state
// turned into resumed / inactive / hidden / paused. Tests make their own and fire states by hand.
#pragma once

#include <QMetaObject>
#include <functional>

#include "platform/event_stream.h"

namespace korvane {

enum class AppLifecycleState { resumed, inactive, hidden, paused };

class AppLifecycle {
 public:
  AppLifecycle() = default;
  ~AppLifecycle();
  AppLifecycle(const AppLifecycle&) = delete;
  AppLifecycle& operator=(const AppLifecycle&) = delete;

  // The process-wide one, following QGuiApplication::applicationStateChanged (an active
  // application is resumed). Create the QGuiApplication first.
  static AppLifecycle& instance();

  [[nodiscard]] Subscription onChanged(std::function<void(AppLifecycleState)> listener) {
    return changes_.listen(
        [listener = std::move(listener)](const AppLifecycleState& s) { listener(s); });
  }

  // Tells the listeners of a new state.
  void fire(AppLifecycleState state) { changes_.publish(state); }

 private:
  void followApplication();

  EventStream<AppLifecycleState> changes_;
  QMetaObject::Connection connection_;
};

}  // namespace korvane
