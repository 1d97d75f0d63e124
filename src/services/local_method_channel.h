// A method channel served over a local socket: each connection carries one call as a
// length-prefixed JSON message {"method", "arguments"} and receives the reply the same way.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "services/method_channel.h"

class QLocalServer;
class QLocalSocket;

namespace korvane {

class LocalMethodChannel final : public MethodChannel {
 public:
  // Larger messages are refused unread: the connection is dropped.
  static constexpr quint32 kMaxMessageBytes = 64 * 1024;

  explicit LocalMethodChannel(QString name);
  ~LocalMethodChannel() override;

  // Serves the channel at the socket path; false when the path is taken or cannot be bound.
  // Only this user may connect.
  bool listen(const QString& socketPath);
  bool isListening() const;
  QString errorString() const;

  // Sends one call to the server at the socket path without waiting for its reply; false when
  // no server accepts the connection within the timeout.
  static bool send(const QString& socketPath, const MethodCall& call, int timeoutMs = 1000);

  // A message: its length as four bytes, most significant first, then the UTF-8 JSON text.
  static QByteArray encodeMessage(const nlohmann::ordered_json& value);
  // The call of a message body, or nullopt when the body is no such object.
  static std::optional<MethodCall> decodeCall(const QByteArray& body);

 private:
  void serve(QLocalSocket* socket);

  std::unique_ptr<QLocalServer> server_;
};

}  // namespace korvane
