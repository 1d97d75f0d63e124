// The records of the backend's authentication service as this application reads them: a user, a
// session, the answer of a call, and the events of the auth-state stream.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/utc_time.h"
#include "platform/backend/session_source.h"

namespace korvane {

using AuthJson = nlohmann::ordered_json;

struct AuthIdentity {
  QString id;
  QString provider;
};

struct AuthUser {
  QString id;
  QString email;     // empty when the user has none (a guest)
  QString newEmail;  // an address change waiting for its confirmation, else empty
  std::optional<UtcTime> emailConfirmedAt;
  bool isAnonymous = false;
  QList<AuthIdentity> identities;
  AuthJson userMetadata = AuthJson::object();  // "display_name" holds the display name

  // Reads the service's user object; none when it holds no "id".
  static std::optional<AuthUser> fromJson(const AuthJson& json);
  // The fields above in the service's names (identities as "id" and "provider").
  AuthJson toJson() const;
};

struct AuthSession {
  QString accessToken;
  QString refreshToken;
  QString tokenType = QStringLiteral("bearer");
  std::int64_t expiresInSecs = 0;
  std::int64_t expiresAtMs = 0;  // on the client's clock: when the access token stops working
  AuthUser user;

  BackendSession toBackendSession() const { return {accessToken, user.id}; }
};

// A call's result: a session when it signed someone in, and the user it concerns.
struct AuthResponse {
  std::optional<AuthSession> session;
  std::optional<AuthUser> user;
};

enum class AuthEvent {
  InitialSession,  // the session restored at start, or none
  SignedIn,
  SignedOut,
  TokenRefreshed,
  UserUpdated,
  PasswordRecovery,  // a password-recovery link has been exchanged for a session
};

QString authEventName(AuthEvent event);

struct AuthState {
  AuthEvent event = AuthEvent::InitialSession;
  std::optional<AuthSession> session;
};

}  // namespace korvane
