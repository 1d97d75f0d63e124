#include "platform/url_launcher.h"

namespace korvane {

bool UrlLauncher::isWebLink(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme();
  return scheme == QStringLiteral("https") || scheme == QStringLiteral("http");
}

}  // namespace korvane
