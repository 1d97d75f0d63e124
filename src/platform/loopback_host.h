// Whether a host name stays on this machine: the one case where plain http is acceptable, since
// nothing sent there crosses a network.
#pragma once

#include <QString>
#include <QUrl>

namespace korvane {

// True for "localhost" and any loopback address ("127.0.0.1", "::1").
bool isLoopbackHost(const QString& host);

// True for a plain http address of another machine: what is sent there (tokens, keys, reports)
// would cross the network in clear. Every client of a service refuses such an address.
bool isPlainHttpToAnotherMachine(const QUrl& url);

}  // namespace korvane
