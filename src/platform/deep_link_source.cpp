/*
 * Recognises links by their scheme and passes them on by two routes. The launch link is found once
 * at construction and kept for launchLink(); later texts go through offerLink(), which publishes
 * the accepted ones to the onLink() listeners. Both routes use parseAppLink(), so they accept the
 * same links.
 */
#include "platform/deep_link_source.h"

#include <QCoreApplication>

#include "core/log.h"

namespace korvane {
namespace {

const QString kLogTag = QStringLiteral("deep-link");

// Scheme and host only: the query of a sign-in link carries a one-time code.
QString describe(const QUrl& link) {
  return QStringLiteral("%1://%2").arg(link.scheme(), link.host());
}

}  // namespace

const QStringList& DeepLinkSource::appSchemes() {
  static const QStringList schemes = {QStringLiteral("korvan"),
                                      QStringLiteral("app.korvan.simulator")};
  return schemes;
}

std::optional<QUrl> DeepLinkSource::parseAppLink(const QString& text) {
  const QUrl link(text.trimmed(), QUrl::StrictMode);
  if (!link.isValid() || !appSchemes().contains(link.scheme())) return std::nullopt;
  return link;
}

std::optional<QUrl> DeepLinkSource::findAppLink(const QStringList& texts) {
  for (const auto& text : texts) {
    if (auto link = parseAppLink(text)) return link;
  }
  return std::nullopt;
}

DeepLinkSource::DeepLinkSource(std::optional<QUrl> launchLink)
    : launchLink_(std::move(launchLink)) {
  // Only logged, not published: nobody can have subscribed during construction.
  if (launchLink_) logLine(kLogTag, QStringLiteral("Launch link %1").arg(describe(*launchLink_)));
}

bool DeepLinkSource::offerLink(const QString& text) {
  const auto link = parseAppLink(text);
  if (!link) {
    logLine(kLogTag,
            QStringLiteral("Ignored a handed-over text that is not a link of this application"));
    return false;
  }
  logLine(kLogTag, QStringLiteral("Link %1").arg(describe(*link)));
  // Listeners run before this returns; the result is true even when there are none.
  links_.publish(*link);
  return true;
}

// The QCoreApplication must exist by now, since its arguments are read here.
ArgumentDeepLinkSource::ArgumentDeepLinkSource()
    : ArgumentDeepLinkSource(QCoreApplication::arguments().mid(1)) {}

ArgumentDeepLinkSource::ArgumentDeepLinkSource(const QStringList& arguments)
    : DeepLinkSource(findAppLink(arguments)) {}

}  // namespace korvane
