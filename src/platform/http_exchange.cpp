#include "platform/http_exchange.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include "core/log.h"
#include "core/timer_source.h"
#include "platform/backend/backend_errors.h"

namespace korvane {

namespace {

struct DeleteLater {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Where a refused redirect pointed, without path or query (which could hold a secret). Qt sets
// no redirection target for a redirect its policy refused: the answer's Location tells.
QString redirectOrigin(const QNetworkReply& reply) {
  QUrl location = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  if (location.isEmpty()) location = QUrl::fromEncoded(reply.rawHeader("Location"));
  if (location.isEmpty()) return QStringLiteral("unknown");
  const QUrl target = reply.url().resolved(location);
  return target
      .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString();
}

// Qt's network thread sometimes finishes a reply whose connection closed in the middle of the
// body as if the body were whole; whether it does depends on how its thread saw the close.
// Fewer bytes than the answer's Content-Length is a cut connection, not an answer. (A body Qt
// decompressed has no Content-Length left to compare.)
bool cutShort(const QNetworkReply& reply, int status, const QByteArray& body) {
  if (status == 204 || status == 304 || (status >= 100 && status < 200)) return false;
  const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
  return length.isValid() && length.toLongLong() > body.size();
}

HttpExchangeWatcher* watcher = nullptr;

// Tells the watcher that saw the exchange start when it ends, however the coroutine ends, while
// that watcher is still the one set.
struct Watched {
  HttpExchangeWatcher* seenBy;
  QNetworkRequest request;
  ~Watched() {
    if (seenBy && seenBy == watcher) seenBy->ended(request);
  }
};

}  // namespace

void setHttpExchangeWatcher(HttpExchangeWatcher* newWatcher) { watcher = newWatcher; }

QCoro::Task<HttpOutcome> exchangeHttp(std::shared_ptr<QNetworkAccessManager> network,
                                      QNetworkRequest request, QByteArray method,
                                      QByteArray payload, TimerSource& timers, int limitMs) {
  // Requests carry tokens, keys and passwords, which a redirect to another origin would hand to
  // that host; within the same origin they go nowhere new.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::SameOriginRedirectPolicy);
  if (watcher) watcher->started(request);
  const Watched watched{watcher, request};
  std::unique_ptr<QNetworkReply, DeleteLater> reply(
      network->sendCustomRequest(request, method, payload));
  auto timedOut = std::make_shared<bool>(false);
  TimerHandle deadline = timers.singleShot(limitMs, [timedOut, guard = QPointer(reply.get())] {
    *timedOut = true;
    if (guard) guard->abort();
  });
  co_await reply.get();
  deadline.cancel();

  HttpOutcome outcome;
  if (*timedOut) {
    outcome.kind = HttpOutcome::Kind::TimedOut;
    outcome.errorText = QStringLiteral("no answer within %1 ms").arg(limitMs);
    co_return outcome;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const int errorKind = static_cast<int>(reply->error());
  // Connection and proxy failures are below 200; above are answers the server gave.
  if (reply->error() == QNetworkReply::InsecureRedirectError) {
    outcome.errorText = QStringLiteral("redirected to another origin (%1), not followed")
                            .arg(redirectOrigin(*reply));
    co_return outcome;
  }
  if (!status.isValid() || (errorKind > 0 && errorKind < 200)) {
    outcome.errorText = reply->errorString();
    co_return outcome;
  }
  const QByteArray body = reply->readAll();
  if (cutShort(*reply, status.toInt(), body)) {
    outcome.errorText = QStringLiteral("Connection closed before the whole answer arrived");
    co_return outcome;
  }
  outcome.kind = HttpOutcome::Kind::Answered;
  outcome.status = status.toInt();
  outcome.body = body;
  outcome.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  co_return outcome;
}

HttpOutcome requireAnswer(HttpOutcome outcome, int limitMs, const QString& logTag,
                          const QString& what) {
  if (outcome.answered()) return outcome;
  logLine(logTag, what + QStringLiteral(" failed: ") + outcome.errorText);
  if (outcome.kind == HttpOutcome::Kind::TimedOut) {
    throw TimeoutError(QStringLiteral("The backend did not answer within %1 ms").arg(limitMs));
  }
  throw NetworkError(outcome.errorText);
}

void abortRunningReplies(QNetworkAccessManager& network) {
  const auto running = network.findChildren<QNetworkReply*>();
  for (QNetworkReply* reply : running) reply->abort();
}

}  // namespace korvane
