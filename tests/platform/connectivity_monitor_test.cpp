#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/log.h"
#include "platform/network_connectivity_monitor.h"
#include "support/qt/fake_connectivity_monitor.h"

namespace korvane {
namespace {

using Reachability = QNetworkInformation::Reachability;
using Medium = QNetworkInformation::TransportMedium;

TEST(ConnectionKindsTest, DisconnectedIsNoneAndAnythingElseIsOnline) {
  struct Case {
    Reachability reachability;
    Medium medium;
    QString kind;
  };
  const Case cases[] = {
      {Reachability::Disconnected, Medium::WiFi, "none"},
      {Reachability::Disconnected, Medium::Unknown, "none"},
      {Reachability::Online, Medium::WiFi, "wifi"},
      {Reachability::Online, Medium::Ethernet, "ethernet"},
      {Reachability::Site, Medium::Cellular, "mobile"},
      {Reachability::Local, Medium::Bluetooth, "bluetooth"},
      {Reachability::Online, Medium::Unknown, "other"},
      {Reachability::Unknown, Medium::Unknown, "other"},
      {Reachability::Unknown, Medium::Ethernet, "ethernet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind.toStdString());
    EXPECT_EQ(connectionKinds(c.reachability, c.medium), QStringList{c.kind});
  }
}

TEST(NetworkConnectivityMonitorTest, WithoutABackendReportsOnlineAndNeverChanges) {
  LogCapture log;
  NetworkConnectivityMonitor monitor([]() -> QNetworkInformation* { return nullptr; });
  int events = 0;
  auto sub = monitor.onChanged([&](const QStringList&) { ++events; });
  QCoreApplication::processEvents();

  EXPECT_FALSE(monitor.hasBackend());
  EXPECT_EQ(monitor.currentKinds(), QStringList{"other"});
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(log.contains("[connectivity] No network information backend"));
}

TEST(NetworkConnectivityMonitorTest, StartsOnTheSystemBackendOrWithout) {
  // Runs without NetworkManager in CI: whatever loads (or nothing), the monitor gives a list of
  // known kinds.
  NetworkConnectivityMonitor monitor;
  const QStringList known = {"none", "wifi", "ethernet", "mobile", "bluetooth", "other"};
  ASSERT_EQ(monitor.currentKinds().size(), 1);
  EXPECT_TRUE(known.contains(monitor.currentKinds().first()));
}

TEST(FakeConnectivityMonitorTest, NotifiesEachNewListWhileSubscribed) {
  testing::FakeConnectivityMonitor monitor;
  QList<QStringList> seen;
  auto sub = monitor.onChanged([&](const QStringList& kinds) { seen.append(kinds); });

  monitor.setKinds({"none"});
  monitor.setKinds({"none"});  // not new
  monitor.setKinds({"wifi"});
  sub.reset();
  monitor.setKinds({"none"});

  EXPECT_EQ(seen, (QList<QStringList>{{"none"}, {"wifi"}}));
  EXPECT_EQ(monitor.currentKinds(), QStringList{"none"});
}

}  // namespace
}  // namespace korvane
