// Where the backend client gets the signed-in session from: the authentication client in the
// application, a fake in tests.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace korvane {

struct BackendSession {
  QString accessToken;
  QString userId;
};

class SessionSource {
 public:
  virtual ~SessionSource() = default;
  // The current session, or none when nobody is signed in.
  virtual std::optional<BackendSession> currentSession() const = 0;

  // The session to send with a request now. A source may renew a token about to expire first;
  // it fails (an AuthError) when the session cannot be used and could not be renewed.
  virtual QCoro::Task<std::optional<BackendSession>> sessionForRequest() {
    co_return currentSession();
  }
};

}  // namespace korvane
