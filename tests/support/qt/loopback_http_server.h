// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the loopback fakes of the services the
// application talks to: it reads each request, records it, and answers with what the fake's
// handler gives, unless the test scripted a failure, a cut, a stall or a delay (on the timer
// source) for it. Nothing but loopback is ever opened.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpSocket>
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
  void dropNext();         // the answer starts and the connection is then cut
  void dropAnswerNext();   // handled as usual, but its answer is cut as dropNext() cuts
  void stallNext();        // never answered
  void delayNext(int ms);  // answered ms later on the timer source
  void clearScripts() { script_.clear(); }  // scripted fates not yet used are dropped
  // While on, every connection is cut as soon as its request has arrived (scripts wait).
  void setOffline(bool offline) { offline_ = offline; }
  void setArrivalObserver(ArrivalObserver observer) { onArrival_ = std::move(observer); }

  // While on, each request is held unhandled as it arrives, until the test releases it: only
  // then do the scripts, the offline cut and the handler apply, so the test alone orders how
  // requests are handled and answered, whatever the sockets' timing. A scripted delay makes the
  // released request wait that long on the timer source before it can be released again; a
  // stall keeps it waiting for good. Offline and dropped requests get the start of an answer
  // and a cut, so the client cannot send them again.
  void setHolding(bool holding) { holding_ = holding; }
  // While holding, a request carrying the same value of this header as one released already is
  // the client sending it again after a cut (which it may do, or not, as its socket's timing
  // has it): it is cut again at once, never held or handled twice.
  void setResendKey(QByteArray lowerCaseHeader) { resendKey_ = std::move(lowerCaseHeader); }
  struct Held {
    RecordedRequest request;
    bool ready = true;  // false while a scripted delay or stall keeps it
  };
  // In the order they arrived.
  const std::vector<Held>& held() const { return held_; }
  // Handles held()[index] and answers it; afterHandled runs between the two.
  void release(std::size_t index, const std::function<void()>& afterHandled = {});

  const QList<RecordedRequest>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }
  // Runs the event loop until at least count requests arrived or ms passed (real time).
  bool waitForRequests(int count, int ms = 5000) const;

 private:
  enum class Script { Fail, Drop, DropAnswer, Stall, Delay };
  struct Scripted {
    Script kind;
    Answer answer;
    int delayMs = 0;
  };

  void onConnection();
  void onData(QTcpSocket* socket);
  void dispatch(QTcpSocket* socket, RecordedRequest request);
  static void send(QTcpSocket* socket, const Answer& answer);
  // Sends the start of an answer and cuts the connection.
  void cut(QTcpSocket* socket);

  TimerSource& timers_;
  Handler handler_;
  ArrivalObserver onArrival_;
  bool offline_ = false;
  bool holding_ = false;
  QByteArray resendKey_;
  QSet<QByteArray> released_;
  struct Waiting {
    QPointer<QTcpSocket> socket;
    std::shared_ptr<bool> ready;
  };
  std::vector<Held> held_;
  std::vector<Waiting> waiting_;  // beside held_, index for index
  std::unique_ptr<QTcpServer> server_;
  QString url_;
  QMap<QTcpSocket*, QByteArray> buffers_;
  QList<RecordedRequest> requests_;
  std::deque<Scripted> script_;
  std::vector<TimerHandle> delayed_;
};

}  // namespace korvane::testing
