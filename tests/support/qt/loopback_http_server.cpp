/*
 * Parses HTTP requests out of each socket's buffer and decides what becomes of them. Bytes gather
 * in onData(), which passes each complete request to dispatch(); there it is recorded and then
 * held, cut, scripted or given to the handler. Held requests go through the same choices later, in
 * release(). A socket's presence in buffers_ marks it as still in use, so code that drops a
 * connection removes it there first.
 */
#include "support/qt/loopback_http_server.h"

#include <sys/socket.h>

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>

namespace korvane::testing {

namespace {

// Closing then resets the connection: neither end keeps its port waiting out the close, which
// test runs side by side, each starting hundreds of fakes, would otherwise use up.
void resetOnClose(const QTcpSocket& socket) {
  // Lingering with a time of 0 makes the close send a reset instead of the usual closing
  // handshake.
  const linger reset{.l_onoff = 1, .l_linger = 0};
  setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

QString decodeComponent(QByteArray raw) {
  // Blanks are put in before percent decoding, so an encoded plus survives: "a+b%2Bc" becomes "a
  // b+c".
  raw.replace('+', ' ');
  return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

}  // namespace

// An absent key and an empty value both give an empty string; hasParam() tells them apart.
QString RecordedRequest::param(const QString& key) const {
  for (const auto& [k, v] : params) {
    if (k == key) return v;
  }
  return {};
}

bool RecordedRequest::hasParam(const QString& key) const {
  return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == key; });
}

LoopbackHttpServer::LoopbackHttpServer(TimerSource& timers, Handler handler)
    : timers_(timers), handler_(std::move(handler)) {}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

bool LoopbackHttpServer::start() {
  server_ = std::make_unique<QTcpServer>();
  // Port 0 lets the system choose a free port, which serverPort() then reports.
  if (!server_->listen(QHostAddress::LocalHost, 0)) return false;
  QObject::connect(server_.get(), &QTcpServer::newConnection, [this] { onConnection(); });
  url_ = QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort());
  return true;
}

// Recorded requests and unused scripts outlast a stop; only connections, held requests and delayed
// answers go.
void LoopbackHttpServer::stop() {
  delayed_.clear();
  held_.clear();
  waiting_.clear();
  if (server_) server_->close();
  // The keys are copied and the signals disconnected before abort(), which would otherwise run the
  // disconnected handler in the middle of the loop.
  const auto sockets = buffers_.keys();
  buffers_.clear();
  for (QTcpSocket* socket : sockets) {
    socket->disconnect();
    resetOnClose(*socket);
    socket->abort();
    socket->deleteLater();
  }
  // The sockets are children of the QTcpServer, so it may be destroyed only after the loop has
  // finished with them.
  server_.reset();
}

void LoopbackHttpServer::failNext(int status, QByteArray body) {
  script_.push_back({Script::Fail, {status, std::move(body)}, 0});
}
void LoopbackHttpServer::redirectNext(int status, QByteArray location) {
  // A redirect is scripted as a Fail: a fixed answer that bypasses the handler, here with a
  // Location.
  script_.push_back({Script::Fail, Answer{.status = status, .location = std::move(location)}, 0});
}
void LoopbackHttpServer::dropNext() { script_.push_back({Script::Drop, {}, 0}); }
void LoopbackHttpServer::dropAnswerNext() { script_.push_back({Script::DropAnswer, {}, 0}); }
void LoopbackHttpServer::stallNext() { script_.push_back({Script::Stall, {}, 0}); }
void LoopbackHttpServer::delayNext(int ms) { script_.push_back({Script::Delay, {}, ms}); }

bool LoopbackHttpServer::waitForRequests(int count, int ms) const {
  return QTest::qWaitFor([&] { return requests_.size() >= count; }, ms);
}

void LoopbackHttpServer::onConnection() {
  // One newConnection signal may stand for several waiting connections, so all are taken.
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    buffers_.insert(socket, {});
    QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { onData(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
      buffers_.remove(socket);
      socket->deleteLater();
    });
  }
}

void LoopbackHttpServer::onData(QTcpSocket* socket) {
  QByteArray& buffer = buffers_[socket];
  buffer += socket->readAll();
  // One read may bring part of a request or several at once. The loop takes complete ones from the
  // front and leaves the rest in the buffer for the next readyRead.
  for (;;) {
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    const QByteArray target = start.value(1);
    for (int i = 1; i < lines.size(); ++i) {
      const int colon = lines[i].indexOf(':');
      if (colon < 0) continue;
      request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                             lines[i].mid(colon + 1).trimmed());
    }
    const int length = request.headers.value("content-length", "0").toInt();
    // The body's size comes from Content-Length alone, 0 when absent. With the header end at 100
    // and a length of 20, 124 bytes are needed, 4 of them the blank line.
    if (buffer.size() < headerEnd + 4 + length) return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);

    const int question = target.indexOf('?');
    // The target is split at "?", "&" and "=" before decoding, so an encoded separator such as
    // "%26" stays part of its value.
    request.path = decodeComponent(question < 0 ? target : target.left(question));
    if (question >= 0) {
      for (const QByteArray& pair : target.mid(question + 1).split('&')) {
        if (pair.isEmpty()) continue;
        const int eq = pair.indexOf('=');
        request.params.append({decodeComponent(eq < 0 ? pair : pair.left(eq)),
                               eq < 0 ? QString() : decodeComponent(pair.mid(eq + 1))});
      }
    }
    dispatch(socket, std::move(request));
    // dispatch() may have dropped the connection, and with it the buffer that the reference names;
    // the loop must not touch it again.
    if (!buffers_.contains(socket)) return;
  }
}

// The order of the checks matters: recording and the observer come first, holding comes before the
// offline cut, and that comes before the scripts, so a held or offline request uses up no script
// here.
void LoopbackHttpServer::dispatch(QTcpSocket* socket, RecordedRequest request) {
  requests_.append(request);
  if (onArrival_) onArrival_(request);
  if (holding_ && !resendKey_.isEmpty() && released_.contains(request.header(resendKey_))) {
    return cut(socket);
  }
  if (holding_) {
    held_.push_back({std::move(request), true});
    // QPointer turns null if the socket is deleted while the request waits. The shared flag also
    // serves as the entry's identity, which its index cannot, since indices shift.
    waiting_.push_back({QPointer<QTcpSocket>(socket), std::make_shared<bool>(true)});
    return;
  }
  if (offline_) {
    buffers_.remove(socket);
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    return;
  }
  std::optional<Scripted> scripted;
  if (!script_.empty()) {
    scripted = script_.front();
    script_.pop_front();
  }
  // The script is used up and the connection stays open without an answer, so the client's own
  // timeout has to end the exchange.
  if (scripted && scripted->kind == Script::Stall) return;
  if (scripted && scripted->kind == Script::Drop) return cut(socket);
  // The handler runs for its effects, so the service's state changes although the client never
  // learns of it.
  if (scripted && scripted->kind == Script::DropAnswer) {
    handler_(request);
    return cut(socket);
  }
  // A scripted failure leaves the handler uncalled, so the request changes nothing in the fake.
  const Answer answer =
      scripted && scripted->kind == Script::Fail ? scripted->answer : handler_(request);
  // Here the handler has already run and only its answer is delayed, unlike in release(), where a
  // delayed request stays unhandled.
  if (scripted && scripted->kind == Script::Delay) {
    QPointer<QTcpSocket> guard(socket);
    delayed_.push_back(timers_.singleShot(scripted->delayMs, [guard, answer] {
      if (guard) send(guard, answer);
    }));
    return;
  }
  send(socket, answer);
}

// The header promises 64 bytes and a single "[" follows.
void LoopbackHttpServer::cut(QTcpSocket* socket) {
  // Headers promise more than follows, so the client cannot take the cut for an answer.
  socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 64\r\n\r\n[");
  socket->flush();
  buffers_.remove(socket);
  socket->disconnect();
  socket->disconnectFromHost();
  socket->deleteLater();
}

void LoopbackHttpServer::release(std::size_t index, const std::function<void()>& afterHandled) {
  // An index out of range, or a request still delayed or stalled, is ignored without using up a
  // script.
  if (index >= held_.size() || !*waiting_[index].ready) return;
  const RecordedRequest request = held_[index].request;
  // A connection the client closed meanwhile: the request is handled all the same, as a
  // server that had read it would, and the answer goes nowhere.
  QTcpSocket* socket = waiting_[index].socket;
  // A socket marked for deletion can still exist for a while; its absence from buffers_ shows that
  // the connection is gone.
  if (socket && !buffers_.contains(socket)) socket = nullptr;
  const auto ready = waiting_[index].ready;
  std::optional<Scripted> scripted;
  if (!script_.empty() && !offline_) {
    scripted = script_.front();
    script_.pop_front();
  }
  // A delay or stall uses up its script but neither handles nor removes the request. After
  // delayNext(50) and failNext(500, ...), the first release() starts the 50 ms wait and a second
  // one, once they have passed, answers 500.
  if (scripted && (scripted->kind == Script::Delay || scripted->kind == Script::Stall)) {
    *ready = false;
    held_[index].ready = false;
    if (scripted->kind == Script::Delay) {
      delayed_.push_back(timers_.singleShot(scripted->delayMs, [this, ready] {
        *ready = true;
        // The entry is found by its flag, because other releases may have shifted its index during
        // the delay.
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
          if (waiting_[i].ready == ready) held_[i].ready = true;
        }
      }));
    }
    return;
  }
  // Noted before the cut or answer below, so a copy that the client sends afterwards is recognised
  // on arrival. A delayed or stalled request has not got this far and is not noted.
  if (!resendKey_.isEmpty()) released_.insert(request.header(resendKey_));
  // Both lists lose the same index to stay in step. Later entries move down by one, so indices
  // taken before a release no longer fit.
  held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
  waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(index));
  if (offline_ || (scripted && scripted->kind == Script::Drop)) {
    if (socket) cut(socket);
    return;
  }
  const Answer answer =
      scripted && scripted->kind == Script::Fail ? scripted->answer : handler_(request);
  // Runs after a scripted failure too, and when the client has gone, but not for requests that
  // were cut offline, dropped, delayed or stalled.
  if (afterHandled) afterHandled();
  if (!socket) return;
  if (scripted && scripted->kind == Script::DropAnswer) return cut(socket);
  send(socket, answer);
}

void LoopbackHttpServer::send(QTcpSocket* socket, const Answer& answer) {
  static const QMap<int, QByteArray> kReasons = {{200, "OK"},
                                                 {201, "Created"},
                                                 {204, "No Content"},
                                                 {301, "Moved Permanently"},
                                                 {307, "Temporary Redirect"},
                                                 {308, "Permanent Redirect"},
                                                 {400, "Bad Request"},
                                                 {401, "Unauthorized"},
                                                 {403, "Forbidden"},
                                                 {422, "Unprocessable Entity"},
                                                 {429, "Too Many Requests"},
                                                 {404, "Not Found"},
                                                 {405, "Method Not Allowed"},
                                                 {406, "Not Acceptable"},
                                                 {409, "Conflict"},
                                                 {500, "Internal Server Error"},
                                                 {502, "Bad Gateway"},
                                                 {503, "Service Unavailable"}};
  // A status outside the table is sent with the reason "Status".
  QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                    kReasons.value(answer.status, "Status") + "\r\n";
  if (!answer.body.isEmpty()) head += "Content-Type: " + answer.contentType + "\r\n";
  if (!answer.location.isEmpty()) head += "Location: " + answer.location + "\r\n";
  // The length is sent even when it is 0: the connection stays open after the answer, so the
  // client needs it to know where the answer ends.
  head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
  socket->write(head + answer.body);
}

}  // namespace korvane::testing
