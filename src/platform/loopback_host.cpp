/*
 * Matches localhost as text and parses anything else as an IP address without a DNS lookup, so
 * other names count as remote.
 */
#include "platform/loopback_host.h"

#include <QHostAddress>

namespace korvane {

bool isLoopbackHost(const QString& host) {
  if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool isPlainHttpToAnotherMachine(const QUrl& url) {
  return url.scheme().compare(u"http", Qt::CaseInsensitive) == 0 && !isLoopbackHost(url.host());
}

}  // namespace korvane
