#include "platform/desktop_url_launcher.h"

#include <QDesktopServices>

#include "core/log.h"

namespace korvane {
namespace {

const QString kLogTag = QStringLiteral("url-launcher");

// Enough to tell what was refused without writing credentials or tokens to the log.
QString describe(const QUrl& url) {
  if (url.isEmpty()) return QStringLiteral("an empty link");
  if (!url.isValid()) return QStringLiteral("a malformed link");
  return QStringLiteral("a \"%1\" link").arg(url.scheme());
}

}  // namespace

bool DesktopUrlLauncher::open(const QUrl& url) {
  if (!isWebLink(url)) {
    logLine(kLogTag,
            QStringLiteral("Refused to open %1: only web pages are opened").arg(describe(url)));
    return false;
  }
  if (QDesktopServices::openUrl(url)) return true;
  logLine(kLogTag, QStringLiteral("The system could not open a web page"));
  return false;
}

}  // namespace korvane
