// The failure kinds of the backend client. Callers sort them (network, authentication, the rest)
// by type, so each kind is its own class; the texts never hold tokens, keys or bodies.
#pragma once

#include <QString>
#include <stdexcept>

namespace korvane {

// Base of every failure the backend client raises.
class BackendError : public std::runtime_error {
 public:
  explicit BackendError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// The REST interface answered with an error: its HTTP status and the body's "code", "message",
// "details" and "hint" (empty when absent).
class RestError : public BackendError {
 public:
  RestError(int status, QString code, const QString& message, QString details = {},
            QString hint = {})
      : BackendError(message),
        status_(status),
        code_(std::move(code)),
        details_(std::move(details)),
        hint_(std::move(hint)) {}

  int status() const { return status_; }
  const QString& code() const { return code_; }
  const QString& details() const { return details_; }
  const QString& hint() const { return hint_; }

 private:
  int status_;
  QString code_;
  QString details_;
  QString hint_;
};

// A failure of the authentication service, with its HTTP status (0 when there was no answer)
// and error code.
class AuthError : public BackendError {
 public:
  AuthError(const QString& message, int status = 0, QString code = {})
      : BackendError(message), status_(status), code_(std::move(code)) {}

  int status() const { return status_; }
  const QString& code() const { return code_; }

  // Set only by the auth client's timer-driven token refresh: nobody awaits that work, so its
  // failure reaches the error hooks, which take it as handled instead of reporting it.
  bool raisedByBackgroundRefresh() const { return backgroundRefresh_; }
  void markRaisedByBackgroundRefresh() { backgroundRefresh_ = true; }

 private:
  int status_;
  QString code_;
  bool backgroundRefresh_ = false;
};

// An operation that needs a signed-in session found none.
class AuthSessionMissing : public AuthError {
 public:
  AuthSessionMissing() : AuthError(QStringLiteral("Auth session missing!"), 400) {}
};

// The authentication service could not be reached; trying again later may succeed.
class AuthRetryableFetchError : public AuthError {
 public:
  explicit AuthRetryableFetchError(const QString& message, int status = 0)
      : AuthError(message, status) {}
};

// No HTTP answer: refused or dropped connection, unknown host, TLS failure.
class NetworkError : public BackendError {
 public:
  using BackendError::BackendError;
};

// The whole answer did not arrive within the request's time limit.
class TimeoutError : public BackendError {
 public:
  using BackendError::BackendError;
};

}  // namespace korvane
