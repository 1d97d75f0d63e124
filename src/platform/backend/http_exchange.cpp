/*
 * Sends one request and suspends until its reply finishes, because the answer is complete, the
 * connection failed or a single-shot timer aborted it. The timer leaves a flag that is read before
 * the reply's own error, so a time-out ends as TimeoutError. A reply with an HTTP status and no
 * transport error becomes an HttpAnswer, error statuses included.
 */
#include "platform/backend/http_exchange.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <memory>

#include "core/log.h"
#include "core/timer_source.h"
#include "platform/backend/backend_errors.h"

namespace korvane {

namespace {

struct DeleteLater {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

}  // namespace

QCoro::Task<HttpAnswer> exchangeHttp(QNetworkAccessManager* network, TimerSource* timers,
                                     HttpExchange exchange) {
  std::unique_ptr<QNetworkReply, DeleteLater> reply(
      network->sendCustomRequest(exchange.request, exchange.method, exchange.payload));
  // Shared with the timer's callback, so the flag stays valid even if this coroutine's frame is
  // gone when the callback runs.
  auto timedOut = std::make_shared<bool>(false);
  TimerHandle deadline =
      timers->singleShot(exchange.limitMs, [timedOut, guard = QPointer(reply.get())] {
        *timedOut = true;
        if (guard) guard->abort();
      });
  co_await reply.get();
  deadline.cancel();

  if (*timedOut) {
    logLine(
        exchange.logTag,
        exchange.what + QStringLiteral(" failed: no answer within %1 ms").arg(exchange.limitMs));
    throw TimeoutError(
        QStringLiteral("The backend did not answer within %1 ms").arg(exchange.limitMs));
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const int errorKind = static_cast<int>(reply->error());
  // Connection and proxy failures are below 200; above are answers the server gave.
  const bool transportFailure = errorKind > 0 && errorKind < 200;
  // A 404 has a status and error kind 203, so it is returned as an answer; a refused connection
  // has kind 1 and throws.
  if (!status.isValid() || transportFailure) {
    logLine(exchange.logTag, exchange.what + QStringLiteral(" failed: ") + reply->errorString());
    throw NetworkError(reply->errorString());
  }
  HttpAnswer answer;
  answer.status = status.toInt();
  answer.body = reply->readAll();
  answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  co_return answer;
}

}  // namespace korvane
