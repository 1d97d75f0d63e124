// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the loopback fakes of the services the
// application talks to: it reads each request, records it, and answers with what the fake's
// handler gives, unless the test scripted a failure, a cut, a stall or a delay (on the timer
// source) for it. Nothing but loopback is ever opened.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/timer_source.h"

class QTcpServer;
class QTcpSocket;

namespace korvane::testing {

// One request as the server read it.
struct RecordedRequest {
  QByteArray method;
  QString path;                               // "/rest/v1/projects"
  QList<std::pair<QString, QString>> params;  // decoded as a server does ("+" is a blank)
  QMap<QByteArray, QByteArray> headers;       // names in lower case
  QByteArray body;

  QString param(const QString& key) const;  // the first value, or empty
  bool hasParam(const QString& key) const;
  QByteArray header(const QByteArray& lowerCaseName) const { return headers.value(lowerCaseName); }
};

class LoopbackHttpServer {
 public:
  struct Answer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";  // sent with a body only
    QByteArray location;                                         // sent as "Location" when set
  };
  using Handler = std::function<Answer(const RecordedRequest&)>;
  // Sees every request as it arrives, before any script or cut decides its fate.
  using ArrivalObserver = std::function<void(const RecordedRequest&)>;

  // The timers run scripted delays and must outlive the server.
  LoopbackHttpServer(TimerSource& timers, Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Listens on 127.0.0.1 at a free port; false when it could not.
  bool start();
  // Closes the port and every connection: later connections are refused.
  void stop();
  QString url() const { return url_; }  // "http://127.0.0.1:<port>"

  // Each applies to the next request that arrives (in the order scripted).
  void failNext(int status, QByteArray body);
  void redirectNext(int status, QByteArray location);  // answered with that status and Location
  void dropNext();                          // the answer starts and the connection is then cut
  void stallNext();                         // never answered
  void delayNext(int ms);                   // answered ms later on the timer source
  void clearScripts() { script_.clear(); }  // scripted fates not yet used are dropped
  // While on, every connection is cut as soon as its request has arrived (scripts wait).
  void setOffline(bool offline) { offline_ = offline; }
  void setArrivalObserver(ArrivalObserver observer) { onArrival_ = std::move(observer); }

  const QList<RecordedRequest>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }
  // Runs the event loop until at least count requests arrived or ms passed (real time).
  bool waitForRequests(int count, int ms = 5000) const;

 private:
  enum class Script { Fail, Drop, Stall, Delay };
  struct Scripted {
    Script kind;
    Answer answer;
    int delayMs = 0;
  };

  void onConnection();
  void onData(QTcpSocket* socket);
  void dispatch(QTcpSocket* socket, RecordedRequest request);
  static void send(QTcpSocket* socket, const Answer& answer);

  TimerSource& timers_;
  Handler handler_;
  ArrivalObserver onArrival_;
  bool offline_ = false;
  std::unique_ptr<QTcpServer> server_;
  QString url_;
  QMap<QTcpSocket*, QByteArray> buffers_;
  QList<RecordedRequest> requests_;
  std::deque<Scripted> script_;
  std::vector<TimerHandle> delayed_;
};

}  // namespace korvane::testing
