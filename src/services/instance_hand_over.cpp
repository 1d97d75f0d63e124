/*
 * Decides whether a launch hands its command line over, serves the channel or runs alone. The
 * claim first tries to send, then takes a lock file, tries again, and only then clears the socket
 * path and listens. A failure to lock or listen is logged and leaves the launch running alone
 * instead of stopping it.
 */
#include "services/instance_hand_over.h"

#include <QDir>
#include <QLocalServer>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/log.h"
#include "platform/deep_link_source.h"
#include "platform/login_session.h"
#include "services/windows_single_instance.h"

namespace korvane {
namespace {

const QString kLogTag = QStringLiteral("single-instance");
constexpr int kLockTimeoutMs = 5000;

bool handOver(const QString& socketPath, const QString& commandLine) {
  return LocalMethodChannel::send(socketPath,
                                  MethodCall{QStringLiteral("onUri"), commandLine.toStdString()});
}

}  // namespace

QString joinCommandLine(const QStringList& arguments) {
  static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
  QStringList pieces;
  for (const auto& argument : arguments) {
    // For example, the arguments app and "a b" become: app "a b".
    pieces.append(argument.contains(whiteSpace) ? QLatin1Char('"') + argument + QLatin1Char('"')
                                                : argument);
  }
  return pieces.join(QLatin1Char(' '));
}

QString privateRuntimeFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString channelSocketPath(const QString& folder, const QString& channelName,
                          const QString& sessionId) {
  // A slash in the name would make filePath() point into a subfolder. So "a/b" with session id "3"
  // becomes "a-b-session-3".
  QString name = QString(channelName).replace(QLatin1Char('/'), QLatin1Char('-'));
  if (!sessionId.isEmpty()) name += QStringLiteral("-session-") + sessionId;
  return QDir(folder).filePath(name);
}

InstanceClaim claimSingleInstance(const QString& runtimeFolder, const QString& commandLine) {
  InstanceClaim claim;
  if (runtimeFolder.isEmpty()) {
    logLine(kLogTag, QStringLiteral("No private runtime folder; running without the channel"));
    return claim;
  }
  const QString socketPath =
      channelSocketPath(runtimeFolder, WindowsSingleInstance::kChannelName, loginSessionId());
  // Tried without the lock first, so a launch that finds a running instance need not wait for it.
  if (handOver(socketPath, commandLine)) {
    claim.outcome = InstanceClaim::Outcome::HandedOver;
    return claim;
  }
  // Two launches at once: the lock lets one of them decide at a time, so neither removes the
  // socket the other has just begun to serve.
  QLockFile lock(socketPath + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockTimeoutMs)) {
    logLine(kLogTag, QStringLiteral("Could not lock the channel; running without it"));
    return claim;
  }
  // Asked again because the launch that held the lock may have begun to serve while this one
  // waited.
  if (handOver(socketPath, commandLine)) {
    claim.outcome = InstanceClaim::Outcome::HandedOver;
    return claim;
  }
  // Must follow the second attempt and stay under the lock, and must precede listen(), which fails
  // on Unix while an old socket file is in place.
  QLocalServer::removeServer(socketPath);  // nobody answers: what is left is stale
  auto channel = std::make_unique<LocalMethodChannel>(WindowsSingleInstance::kChannelName);
  if (!channel->listen(socketPath)) {
    logLine(kLogTag, QStringLiteral("Could not serve the channel (%1); running without it")
                         .arg(channel->errorString()));
    return claim;
  }
  claim.outcome = InstanceClaim::Outcome::Serving;
  claim.channel = std::move(channel);
  // The lock is released on return, when the socket is already listening, so a launch waiting for
  // it can connect on its second attempt.
  return claim;
}

void forwardHandedOverLinks(WindowsSingleInstance& service, MethodChannel& channel,
                            DeepLinkSource& links) {
  // The callback holds the link source by reference, so the source must outlive the service's use
  // of it.
  service.start(channel, [&links](const QUrl& link) {
    logLine(
        QStringLiteral("deep-link"),
        QStringLiteral("Handed over by another launch: %1://%2").arg(link.scheme(), link.host()));
    // Fully encoded, so the source parses exactly the link that was handed over.
    links.offerLink(link.toString(QUrl::FullyEncoded));
  });
}

}  // namespace korvane
