// The kinds of network connection the system reports ("wifi", "ethernet", "mobile",
// "bluetooth", "other", or "none" alone when offline) and a stream of each new list. A hint
// only: "online" here does not promise that a server can be reached.
#pragma once

#include <QStringList>
#include <functional>

#include "platform/event_stream.h"

namespace korvane {

class ConnectivityMonitor {
 public:
  virtual ~ConnectivityMonitor() = default;
  ConnectivityMonitor(const ConnectivityMonitor&) = delete;
  ConnectivityMonitor& operator=(const ConnectivityMonitor&) = delete;

  const QStringList& currentKinds() const { return kinds_; }

  // Called with each list that differs from the one before.
  [[nodiscard]] Subscription onChanged(std::function<void(const QStringList&)> listener) {
    return changes_.listen(std::move(listener));
  }

 protected:
  explicit ConnectivityMonitor(QStringList initial) : kinds_(std::move(initial)) {}

  void setKinds(QStringList kinds) {
    if (kinds == kinds_) return;
    kinds_ = std::move(kinds);
    changes_.publish(kinds_);
  }

 private:
  QStringList kinds_;
  EventStream<QStringList> changes_;
};

}  // namespace korvane
