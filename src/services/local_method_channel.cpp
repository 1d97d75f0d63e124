#include "services/local_method_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include "core/log.h"
#include "engine/models/json_nesting.h"

namespace korvane {
namespace {

const QString kLogTag = QStringLiteral("channel");
constexpr qsizetype kLengthBytes = 4;

nlohmann::ordered_json encodeCall(const MethodCall& call) {
  return {{"method", call.method.toStdString()}, {"arguments", call.arguments}};
}

}  // namespace

LocalMethodChannel::LocalMethodChannel(QString name) : MethodChannel(std::move(name)) {}

LocalMethodChannel::~LocalMethodChannel() = default;

bool LocalMethodChannel::listen(const QString& socketPath) {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) serve(socket);
  });
  return server_->listen(socketPath);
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
  auto received = std::make_shared<QByteArray>();
  auto done = std::make_shared<bool>(false);
  auto readMessage = [this, socket, received, done] {
    if (*done) return;
    received->append(socket->readAll());
    if (received->size() < kLengthBytes) return;
    const quint32 length = qFromBigEndian<quint32>(received->constData());
    if (length > kMaxMessageBytes) {
      *done = true;
      logLine(kLogTag, QStringLiteral("%1: refused a message of %2 bytes").arg(name()).arg(length));
      socket->abort();
      return;
    }
    if (received->size() < kLengthBytes + qsizetype(length)) return;
    *done = true;
    const auto call = decodeCall(received->mid(kLengthBytes, length));
    if (!call) logLine(kLogTag, QStringLiteral("%1: ignored a malformed message").arg(name()));
    const auto reply = call ? dispatch(*call) : nlohmann::ordered_json();
    socket->write(encodeMessage(reply));
    socket->disconnectFromServer();
  };
  QObject::connect(socket, &QLocalSocket::readyRead, socket, readMessage);
  QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, readMessage] {
    readMessage();
    socket->deleteLater();
  });
  readMessage();
}

}  // namespace korvane
