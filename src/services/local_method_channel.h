// A method channel served over a local socket: each connection carries one call as a
// length-prefixed JSON message {"method", "arguments"} and receives the reply the same way.
// Idle or slow connections cannot keep a later launch from being heard: each has a time limit,
// only a few are held at once, and a server the system closed (out of descriptors) listens again.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "core/timer_source.h"
#include "services/method_channel.h"

class QLocalServer;
class QLocalSocket;

namespace korvane {

class LocalMethodChannel final : public MethodChannel {
 public:
  // Larger messages are refused unread: the connection is dropped.
  static constexpr quint32 kMaxMessageBytes = 64 * 1024;
  // A connection that has not sent a whole message by then is dropped.
  static constexpr int kMessageLimitMs = 2000;
  // Connections held at once; a new one beyond them drops the oldest still unfinished.
  static constexpr int kMaxConnections = 8;
  // How often listening is tried again after the server stopped.
  static constexpr int kRelistenMs = 2000;

  // The timers (none: the system's) must outlive the channel.
  explicit LocalMethodChannel(QString name, TimerSource* timers = nullptr);
  ~LocalMethodChannel() override;

  // Serves the channel at the socket path; false when the path is taken or cannot be bound (on
  // Windows also when another process holds the pipe's name). Only this user may connect.
  bool listen(const QString& socketPath);
  bool isListening() const;
  QString errorString() const;

  // Sends one call to the server at the socket path without waiting for its reply; false when
  // no server accepts the connection within the timeout, or (Windows) the server runs as
  // another user.
  static bool send(const QString& socketPath, const MethodCall& call, int timeoutMs = 1000);

  // A message: its length as four bytes, most significant first, then the UTF-8 JSON text.
  static QByteArray encodeMessage(const nlohmann::ordered_json& value);
  // The call of a message body, or nullopt when the body is no such object.
  static std::optional<MethodCall> decodeCall(const QByteArray& body);

 private:
  struct Connection;

  void acceptPending();
  void serve(QLocalSocket* socket);
  void drop(const std::shared_ptr<Connection>& connection);
  void forget(const std::shared_ptr<Connection>& connection);
  // Listens at socketPath_; on Windows only as the first holder of the pipe's name.
  bool listenAtPath();
  // Listens again at the same path when the server has stopped; retried until it works.
  void keepListening();

  TimerSource& timers_;
  QString socketPath_;
  std::unique_ptr<QLocalServer> server_;
  QList<std::shared_ptr<Connection>> connections_;  // oldest first
  TimerHandle relisten_;
};

}  // namespace korvane
