// One HTTP exchange with the hosted backend, shared by its REST and auth clients: the whole answer
// must arrive within a time limit, and a failure without an answer is sorted into the two kinds
// callers tell apart (TimeoutError, NetworkError). What an answer's status means is left to the
// caller.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QString>

class QNetworkAccessManager;

namespace korvane {

class TimerSource;

struct HttpAnswer {
  int status = 0;
  QByteArray body;
  QString reason;  // the status line's reason phrase
};

struct HttpExchange {
  QNetworkRequest request;
  QByteArray method = "GET";
  QByteArray payload;
  int limitMs = 30000;
  QString logTag;  // log lines of failures go under this tag
  QString what;    // names the request in log lines: never a query, header or body
};

// Sends the request and gives the answer whatever its status. The manager and the timers must
// outlive the exchange.
QCoro::Task<HttpAnswer> exchangeHttp(QNetworkAccessManager* network, TimerSource* timers,
                                     HttpExchange exchange);

}  // namespace korvane
