// Whether a host name stays on this machine: the one case where plain http is acceptable, since
// nothing sent there crosses a network.
#pragma once

#include <QString>

namespace korvane {

// True for "localhost" and any loopback address ("127.0.0.1", "::1").
bool isLoopbackHost(const QString& host);

}  // namespace korvane
