// The connectivity monitor over QNetworkInformation. Without a usable backend it reports an
// unknown connection ("other", so callers go ahead and try) and never changes.
#pragma once

#include <QNetworkInformation>
#include <QObject>
#include <functional>

#include "platform/connectivity_monitor.h"

namespace korvane {

// The kinds for one state of the backend: disconnected is ["none"]; any other reachability,
// unknown included, counts as connected through the reported medium.
QStringList connectionKinds(QNetworkInformation::Reachability reachability,
                            QNetworkInformation::TransportMedium medium);

class NetworkConnectivityMonitor final : public ConnectivityMonitor {
 public:
  // Gives the process-wide QNetworkInformation, or null when no backend loads.
  using BackendLoader = std::function<QNetworkInformation*()>;

  // The platform's default backend, else "glib" (which works without NetworkManager).
  static QNetworkInformation* loadSystemBackend();

  explicit NetworkConnectivityMonitor(const BackendLoader& loader = loadSystemBackend);

  bool hasBackend() const { return info_ != nullptr; }

 private:
  void refresh();

  QNetworkInformation* info_ = nullptr;  // process-wide; outlives the monitor
  QObject connections_;                  // ends the backend's signal connections with us
};

}  // namespace korvane
