// A connectivity monitor that tests switch by hand; it starts online with an unknown medium.
#pragma once

#include "platform/connectivity_monitor.h"

namespace korvane::testing {

class FakeConnectivityMonitor final : public ConnectivityMonitor {
 public:
  explicit FakeConnectivityMonitor(QStringList initial = {QStringLiteral("other")})
      : ConnectivityMonitor(std::move(initial)) {}

  using ConnectivityMonitor::setKinds;  // notifies when the list differs
};

}  // namespace korvane::testing
