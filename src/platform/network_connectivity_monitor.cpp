/*
 * Translates the state of QNetworkInformation into a one-element list of kinds and passes it to
 * the base class through setKinds. The constructor obtains the backend, subscribes to its two
 * change signals and reads the state once; either signal later runs the same refresh, which reads
 * both values again. Without a backend nothing is subscribed and the initial kind stays.
 */
#include "platform/network_connectivity_monitor.h"

#include "core/log.h"

namespace korvane {
namespace {

const QString kLogTag = QStringLiteral("connectivity");
const QString kUnknownKind = QStringLiteral("other");

QString mediumKind(QNetworkInformation::TransportMedium medium) {
  using Medium = QNetworkInformation::TransportMedium;
  switch (medium) {
    case Medium::WiFi:
      return QStringLiteral("wifi");
    case Medium::Ethernet:
      return QStringLiteral("ethernet");
    case Medium::Cellular:
      return QStringLiteral("mobile");
    case Medium::Bluetooth:
      return QStringLiteral("bluetooth");
    default:
      return kUnknownKind;
  }
}

}  // namespace

QStringList connectionKinds(QNetworkInformation::Reachability reachability,
                            QNetworkInformation::TransportMedium medium) {
  // Checked first because the medium does not matter then: Disconnected with WiFi gives "none",
  // Unknown with WiFi gives "wifi".
  if (reachability == QNetworkInformation::Reachability::Disconnected) {
    return {QStringLiteral("none")};
  }
  return {mediumKind(medium)};
}

QNetworkInformation* NetworkConnectivityMonitor::loadSystemBackend() {
  // The second load is tried only when the first fails; instance() is null until one has
  // succeeded.
  if (QNetworkInformation::loadDefaultBackend() ||
      QNetworkInformation::loadBackendByName(QStringLiteral("glib"))) {
    return QNetworkInformation::instance();
  }
  return nullptr;
}

NetworkConnectivityMonitor::NetworkConnectivityMonitor(const BackendLoader& loader)
    : ConnectivityMonitor({kUnknownKind}), info_(loader ? loader() : nullptr) {
  if (!info_) {
    logLine(kLogTag, QStringLiteral("No network information backend; assuming online"));
    return;
  }
  logLine(kLogTag,
          QStringLiteral("Network information from the \"%1\" backend").arg(info_->backendName()));
  QObject::connect(info_, &QNetworkInformation::reachabilityChanged, &connections_,
                   [this] { refresh(); });
  QObject::connect(info_, &QNetworkInformation::transportMediumChanged, &connections_,
                   [this] { refresh(); });
  // The signals tell only of later changes, so the current state has to be read here.
  refresh();
}

void NetworkConnectivityMonitor::refresh() {
  setKinds(connectionKinds(info_->reachability(), info_->transportMedium()));
}

}  // namespace korvane
