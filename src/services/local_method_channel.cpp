#include "services/local_method_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include "core/log.h"
#include "engine/models/json_nesting.h"
#include "platform/pipe_owner_check.h"

namespace korvane {
namespace {

const QString kLogTag = QStringLiteral("channel");
constexpr qsizetype kLengthBytes = 4;

#ifdef Q_OS_WIN
// The pipe's name as the local server and socket form it from a path.
std::wstring pipeNameOf(const QString& socketPath) {
  const QString prefix = QStringLiteral("\\\\.\\pipe\\");
  return (socketPath.startsWith(prefix) ? socketPath : prefix + socketPath).toStdWString();
}
#endif

nlohmann::ordered_json encodeCall(const MethodCall& call) {
  return {{"method", call.method.toStdString()}, {"arguments", call.arguments}};
}

}  // namespace

struct LocalMethodChannel::Connection {
  QPointer<QLocalSocket> socket;
  QByteArray received;
  bool done = false;  // answered or refused: nothing more is read
  TimerHandle deadline;
};

LocalMethodChannel::LocalMethodChannel(QString name, TimerSource* timers)
    : MethodChannel(std::move(name)), timers_(timers ? *timers : TimerSource::system()) {}

LocalMethodChannel::~LocalMethodChannel() {
  // The sockets go with the server; none of them may call back into a channel being destroyed.
  for (const auto& connection : connections_) {
    if (connection->socket) QObject::disconnect(connection->socket, nullptr, nullptr, nullptr);
  }
}

bool LocalMethodChannel::listen(const QString& socketPath) {
  socketPath_ = socketPath;
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                   [this] { acceptPending(); });
  return listenAtPath();
}

bool LocalMethodChannel::listenAtPath() {
#ifdef Q_OS_WIN
  // Our first instance, held until the server's own exist: from then on nobody else can create
  // the name while we serve it. When the name exists already, someone else (maybe another user)
  // holds it, and the links must not be served beside them.
  const win::FirstPipeInstance first(pipeNameOf(socketPath_));
  if (!first.held()) {
    logLine(kLogTag, QStringLiteral("%1: another process holds the pipe's name").arg(name()));
    return false;
  }
#endif
  return server_->listen(socketPath_);
}

void LocalMethodChannel::acceptPending() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) serve(socket);
}

void LocalMethodChannel::keepListening() {
  // Qt closes the server when accepting fails (out of descriptors, for one) and says nothing:
  // each connection that ends frees one and is the moment to check.
  if (!server_ || socketPath_.isEmpty() || server_->isListening() || relisten_.isActive()) return;
  if (listenAtPath()) {
    logLine(kLogTag, QStringLiteral("%1: the server had stopped; listening again").arg(name()));
    return;
  }
  relisten_ = timers_.singleShot(kRelistenMs, [this] { keepListening(); });
}

bool LocalMethodChannel::isListening() const { return server_ && server_->isListening(); }

QString LocalMethodChannel::errorString() const {
  return server_ ? server_->errorString() : QString();
}

QByteArray LocalMethodChannel::encodeMessage(const nlohmann::ordered_json& value) {
  const std::string text = value.dump();
  QByteArray message(kLengthBytes, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(text.size()), message.data());
  message.append(text.data(), static_cast<qsizetype>(text.size()));
  return message;
}

std::optional<MethodCall> LocalMethodChannel::decodeCall(const QByteArray& body) {
  const auto value = parseOutsideJson<nlohmann::ordered_json>(
      std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
  if (!value.is_object()) return std::nullopt;
  const auto method = value.find("method");
  if (method == value.end() || !method->is_string()) return std::nullopt;
  MethodCall call{QString::fromStdString(method->get<std::string>()), nullptr};
  if (const auto arguments = value.find("arguments"); arguments != value.end()) {
    call.arguments = *arguments;
  }
  return call;
}

bool LocalMethodChannel::send(const QString& socketPath, const MethodCall& call, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(timeoutMs)) return false;
#ifdef Q_OS_WIN
  // A server of another user (who took the name first) never receives this user's link.
  if (!win::pipeServerIsThisUser(reinterpret_cast<HANDLE>(socket.socketDescriptor()))) {
    logLine(kLogTag, QStringLiteral("The pipe's server runs as another user; nothing was sent"));
    socket.abort();
    return false;
  }
#endif
  socket.write(encodeMessage(encodeCall(call)));
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(timeoutMs)) {
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

void LocalMethodChannel::serve(QLocalSocket* socket) {
  // One call per connection: the message is collected until complete, answered, and the
  // connection closed. A sender may already have gone when its message is read.
  auto connection = std::make_shared<Connection>();
  connection->socket = socket;
  const std::weak_ptr<Connection> weak = connection;
  auto readMessage = [this, weak] {
    const auto c = weak.lock();
    if (!c || c->done || !c->socket) return;
    QLocalSocket* socket = c->socket;
    c->received.append(socket->readAll());
    if (c->received.size() < kLengthBytes) return;
    const quint32 length = qFromBigEndian<quint32>(c->received.constData());
    if (length > kMaxMessageBytes) {
      logLine(kLogTag, QStringLiteral("%1: refused a message of %2 bytes").arg(name()).arg(length));
      drop(c);
      return;
    }
    if (c->received.size() < kLengthBytes + qsizetype(length)) return;
    c->done = true;
    c->deadline.cancel();
    const auto call = decodeCall(c->received.mid(kLengthBytes, length));
    if (!call) logLine(kLogTag, QStringLiteral("%1: ignored a malformed message").arg(name()));
    const auto reply = call ? dispatch(*call) : nlohmann::ordered_json();
    socket->write(encodeMessage(reply));
    socket->disconnectFromServer();
  };
  QObject::connect(socket, &QLocalSocket::readyRead, socket, readMessage);
  QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, weak, readMessage] {
    readMessage();
    if (const auto c = weak.lock()) forget(c);
  });
  connection->deadline = timers_.singleShot(kMessageLimitMs, [this, weak] {
    const auto c = weak.lock();
    if (!c) return;
    logLine(
        kLogTag,
        QStringLiteral("%1: dropped a connection that sent no whole message in time").arg(name()));
    drop(c);
  });
  connections_.append(connection);
  readMessage();
  // A launch's message mostly arrives with its connection; one held idle never finishes. So the
  // oldest connection makes room for the newest.
  while (connections_.size() > kMaxConnections) {
    const auto oldest = connections_.first();
    drop(oldest);
  }
}

void LocalMethodChannel::drop(const std::shared_ptr<Connection>& connection) {
  connection->done = true;
  connection->deadline.cancel();
  if (connection->socket) {
    QObject::disconnect(connection->socket, nullptr, nullptr, nullptr);
    connection->socket->abort();
  }
  forget(connection);
}

void LocalMethodChannel::forget(const std::shared_ptr<Connection>& connection) {
  connection->deadline.cancel();
  if (connection->socket) connection->socket->deleteLater();
  connections_.removeOne(connection);
  keepListening();
}

}  // namespace korvane
