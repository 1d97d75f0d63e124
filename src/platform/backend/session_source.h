// Where the backend client gets the signed-in session from: the authentication client in the
// application, a fake in tests.
#pragma once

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
};

}  // namespace korvane
