// One HTTP request whose whole answer must arrive within a time limit on the timer source: a
// timer aborts the reply (a transfer time-out would only limit silence). Never throws; the
// outcome says what happened. The backend's clients, for which no answer is an error, pass the
// outcome through requireAnswer.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <memory>

class QNetworkAccessManager;

namespace korvane {

class TimerSource;

struct HttpOutcome {
  enum class Kind { Answered, TimedOut, TransportFailed };
  Kind kind = Kind::TransportFailed;
  int status = 0;     // the HTTP status when answered
  QByteArray body;    // the answer's body when answered
  QString reason;     // the status line's reason phrase when answered
  QString errorText;  // why it failed, for a log line

  bool answered() const { return kind == Kind::Answered; }
  bool succeeded() const { return answered() && status >= 200 && status < 300; }
};

// Sees every exchange of this process start and end. Tests that answer on virtual time use one
// to mark each request so their fake server can tell it apart, and to wait until each has
// reached that server before time moves on.
class HttpExchangeWatcher {
 public:
  virtual ~HttpExchangeWatcher() = default;
  // Before the request is sent; may add headers.
  virtual void started(QNetworkRequest& request) = 0;
  // Once its outcome is known (or the exchange was dropped unfinished).
  virtual void ended(const QNetworkRequest& request) = 0;
};

// Null (the default) watches nothing. A watcher must outlive the exchanges it saw start.
void setHttpExchangeWatcher(HttpExchangeWatcher* watcher);

// The manager is shared so that it outlives the reply however long the wait; the timers must
// outlive the exchange. A redirect is followed only within the request's origin; one to another
// origin ends the exchange as failed, and nothing is sent there.
QCoro::Task<HttpOutcome> exchangeHttp(std::shared_ptr<QNetworkAccessManager> network,
                                      QNetworkRequest request, QByteArray method,
                                      QByteArray payload, TimerSource& timers, int limitMs);

// The outcome when answered, whatever its status; otherwise TimeoutError or NetworkError (the
// backend's failure kinds), logged under the tag as "<what> failed: ...". What names the
// request and never holds a query, header or body.
HttpOutcome requireAnswer(HttpOutcome outcome, int limitMs, const QString& logTag,
                          const QString& what);

// Aborts every reply of the manager still running: each of their exchanges ends as failed.
void abortRunningReplies(QNetworkAccessManager& network);

}  // namespace korvane
