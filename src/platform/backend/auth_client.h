// Our client of the hosted backend's authentication service ("/auth/v1"): guest and e-mail
// sessions, token grants (password, refresh token, proof-key code exchange), the user record,
// sign-out, recovery and confirmation e-mails. It holds the one current session, keeps it in the
// secret store (memory only when there is no keyring), renews the access token before it runs
// out and tells listeners every change through the auth-state stream. It is the REST client's
// session source.
//
// Failures: an answer of the service is an AuthError with its HTTP status and error code; no
// answer, or 502/503/504, an AuthRetryableFetchError; a call that needs a session without one,
// AuthSessionMissing. Tokens, passwords, link codes and verifiers never reach a log line.
#pragma once

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/notifier.h"
#include "core/timer_source.h"
#include "platform/backend/auth_types.h"
#include "platform/backend/backend_config.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/session_source.h"
#include "platform/event_stream.h"

namespace korvane {

class Clock;
class SecretStore;

struct AuthClientOptions {
  // Renews the access token on its own timer (every kRefreshCheckMs); tests that drive refresh
  // by hand turn it off.
  bool autoRefresh = true;
};

struct SignUpOptions {
  QString email;
  QString password;
  std::optional<AuthJson> metadata;  // user metadata; none sends none
  QString emailRedirectTo;           // where the confirmation link leads; empty: the service's
};

struct UserAttributes {
  std::optional<QString> email;
  std::optional<QString> password;
  std::optional<AuthJson> metadata;  // merged into the user's metadata by the service
};

class AuthClient final : public SessionSource {
 public:
  static constexpr int kRefreshCheckMs = 30'000;   // how often the token's time is checked
  static constexpr int kRefreshMarginMs = 90'000;  // renewed when less than this remains
  // Names in the secret store.
  static constexpr const char* kSessionKey = "backend_session";
  static constexpr const char* kCodeVerifierKey = "backend_code_verifier";
  // What a persisted session may take: Windows' limit of one credential, with room to spare.
  static constexpr int kPersistedSessionLimitBytes = 2500;

  // Borrows the store, the clock and the timers; all must outlive the client, and the client
  // must outlive its running calls.
  AuthClient(BackendConfig config, SecretStore& secrets, const Clock& clock, TimerSource& timers,
             AuthClientOptions options = {});
  ~AuthClient() override;
  AuthClient(const AuthClient&) = delete;
  AuthClient& operator=(const AuthClient&) = delete;

  // Restores the stored session (an expired one too: it is renewed before its first use), emits
  // the initial session and starts the renewal timer. Call once, before anything else.
  QCoro::Task<void> initialize();

  const std::optional<AuthSession>& session() const { return session_; }
  std::optional<AuthUser> user() const;
  // False when no keyring could be used: the session then lives in memory only.
  bool persistsSessions() const { return persists_; }

  // The listener gets the latest state at once (when there is one), then every later one, while
  // the subscription lives.
  [[nodiscard]] Subscription onAuthStateChange(std::function<void(const AuthState&)> listener);

  // SessionSource.
  std::optional<BackendSession> currentSession() const override;
  QCoro::Task<std::optional<BackendSession>> sessionForRequest() override;

  // A new guest user with a session.
  QCoro::Task<AuthResponse> signInAnonymously(std::optional<AuthJson> metadata = std::nullopt);
  // A new e-mail account. While the address waits for its confirmation the answer holds the user
  // and no session; an address that is registered already gives a user without identities.
  QCoro::Task<AuthResponse> signUp(SignUpOptions options);
  QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);
  // Renews the current session now (AuthSessionMissing without one).
  QCoro::Task<AuthResponse> refreshSession();
  // Replaces the session with the one a refresh token gives (one refresh request).
  QCoro::Task<AuthResponse> setSessionFromRefreshToken(QString refreshToken);
  // Exchanges a sign-in link's code with the verifier kept since the link was asked for; emits
  // signed in, or password recovery when the link came from recoverPassword.
  QCoro::Task<AuthResponse> exchangeCodeForSession(QString authCode);
  // Takes the session from a sign-in link: its "code", or its "error", "error_code" and
  // "error_description", in the query or the fragment. A link error is an AuthError with status 0.
  QCoro::Task<AuthResponse> getSessionFromUrl(QUrl link);
  // Asks the service for the current user (checking the access token); none when the answer
  // holds no user.
  QCoro::Task<std::optional<AuthUser>> getUser();
  // Changes the current user; a new e-mail address waits for the confirmation the service sends.
  QCoro::Task<AuthUser> updateUser(UserAttributes attributes, QString emailRedirectTo = {});
  // Ends this device's session (scope local) and emits signed out. A session the service no
  // longer knows counts as ended; any other failure keeps the session and reaches the caller.
  QCoro::Task<void> signOut();
  // Sends a password-recovery e-mail whose link leads to redirectTo.
  QCoro::Task<void> recoverPassword(QString email, QString redirectTo = {});
  // Sends the sign-up confirmation e-mail again.
  QCoro::Task<void> resendSignUpConfirmation(QString email, QString emailRedirectTo = {});

  void startAutoRefresh();
  void stopAutoRefresh();
  // True while a token refresh is on its way (tests wait for it to settle).
  bool isRefreshing() const { return refresh_ != nullptr; }

 private:
  struct Refresh;
  struct Call;

  // A request of the token endpoint for the grant.
  static Call tokenGrant(const QString& grant, AuthJson body);
  QCoro::Task<AuthJson> call(Call request);
  // Sends a request whose answer is a session and makes that session the current one.
  QCoro::Task<AuthSession> startSession(Call request, AuthEvent event);
  QCoro::Task<AuthSession> refreshWith(QString refreshToken, AuthEvent event);
  QCoro::Task<AuthSession> runRefresh(QString refreshToken, AuthEvent event);
  QCoro::Task<std::optional<AuthSession>> freshSession();
  QCoro::Task<AuthSession> requireSession();
  QCoro::Task<void> checkRefresh();
  QCoro::Task<void> adoptSession(AuthSession session, AuthEvent event);
  QCoro::Task<void> dropSession();
  QCoro::Task<void> persistSession();
  QCoro::Task<QString> newCodeChallenge(bool recovery);
  std::int64_t remainingMs() const;
  void emitState(AuthEvent event);

  BackendConfig config_;
  SecretStore& secrets_;
  const Clock& clock_;
  TimerSource& timers_;
  AuthClientOptions options_;
  std::shared_ptr<QNetworkAccessManager> network_;
  std::optional<AuthSession> session_;
  bool persists_ = false;
  // The verifier when there is no keyring to keep it in ("<verifier>" or
  // "<verifier>/PASSWORD_RECOVERY", as stored).
  std::optional<QString> memoryVerifier_;
  std::shared_ptr<Refresh> refresh_;
  TimerHandle refreshTimer_;
  std::optional<AuthState> latest_;
  EventStream<AuthState> states_;
  bool closing_ = false;
};

// What the service's answers and links hold, read the way the client reads them.
// A successful answer's body: null when blank, else its JSON; FormatError when it is not JSON.
AuthJson parseAuthAnswer(const QByteArray& body);
// The session of a token answer, its expiry on the clock whose time is nowMs; FormatError when
// the answer holds no tokens or no user.
AuthSession sessionFromAnswer(const AuthJson& answer, std::int64_t nowMs);
// The service's error object, in either of its two forms ({"error_code", "msg"} or {"error",
// "error_description"}); a body that is neither leaves the status and its reason.
AuthError authErrorFrom(int status, const QByteArray& body, const QString& reason);
// A sign-in link's "code"; AuthError (status 0) for a link that carries an error or no code.
QString signInLinkCode(const QUrl& link);
// What the keyring keeps of a session: the tokens, the expiry and the user fields callers read,
// within the limit of one credential. Empty when even the smallest form does not fit.
QString persistedForm(const AuthSession& session);
// The session a persisted form holds; none for a form without tokens or user.
std::optional<AuthSession> sessionFromPersisted(const QString& form);

// The PKCE pair: a verifier of 64 characters from the system's random source, and its S256
// challenge (base64url of its SHA-256, no padding).
QString newCodeVerifier();
QString codeChallengeFor(const QString& verifier);

}  // namespace korvane
