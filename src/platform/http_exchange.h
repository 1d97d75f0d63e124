// One HTTP request whose whole answer must arrive within a time limit on the timer source: a
// timer aborts the reply (a transfer time-out would only limit silence). Never throws; the
// outcome says what happened.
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
  QString errorText;  // why it failed, for a log line

  bool answered() const { return kind == Kind::Answered; }
  bool succeeded() const { return answered() && status >= 200 && status < 300; }
};

// The manager is shared so that it outlives the reply however long the wait; the timers must
// outlive the exchange.
QCoro::Task<HttpOutcome> exchangeHttp(std::shared_ptr<QNetworkAccessManager> network,
                                      QNetworkRequest request, QByteArray method,
                                      QByteArray payload, TimerSource& timers, int limitMs);

// Aborts every reply of the manager still running: each of their exchanges ends as failed.
void abortRunningReplies(QNetworkAccessManager& network);

}  // namespace korvane
