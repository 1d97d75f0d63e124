// The application's one account and session service: keeps a backend session in place (a guest
// when nobody is signed in with an e-mail account), tells the shell and the screens who is signed
// in and in which state the account is, follows the auth client's events and offers the account
// operations. It notifies its listeners on every change the screens must see.
//
// Without a backend (none configured) it gives a local guest whose id is made once and kept in
// the preferences, so every flow that needs a user id works fully local; nothing is sent.
//
// Credentials (the session, the set-aside guest refresh token) live only in the secret store and
// never reach a log line.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/notifier.h"
#include "core/timer_source.h"
#include "platform/backend/auth_types.h"

namespace korvane {

class AuthClient;
class BackendClient;
class Clock;
class KeyValueStore;
class SecretStore;
class TimerSource;

// Keys of what the service keeps, each named once.
namespace authkeys {
// Preference: the e-mail address that waits for its verification.
inline constexpr char kPendingVerificationEmail[] = "pending_verification_email";
// Preference: the local guest's id when no backend is configured.
inline constexpr char kLocalGuestId[] = "local_guest_id";
// Secret store: the refresh token of the guest session an e-mail sign-in replaced.
inline constexpr char kStashedGuestRefreshToken[] = "stashed_guest_refresh_token";
}  // namespace authkeys

// The link scheme and host that authentication e-mails lead back to.
inline constexpr char kAuthCallbackUrl[] = "app.korvan.simulator://login-callback";

// Sets (a user id) or clears (none) the user of the crash reports.
using CrashUserSetter = std::function<QCoro::Task<void>(std::optional<QString>)>;
// Deletes a user's local project partition; the id has been checked as a safe folder name.
using PartitionWipe = std::function<QCoro::Task<void>(QString userId)>;

// The whole text is an e-mail address of the form the account pages accept: a local part of
// letters, digits and . _ % + -, one "@", dot-separated labels of letters, digits and inner
// hyphens, the last of two or more letters. Callers trim first.
bool isValidEmail(const QString& text);

// The local guest's id as the preferences keep it, made and kept there first when they hold none
// (or no UUID): without a backend, the guest whose partition holds the projects. prefs none: a
// new id each time.
QString localGuestIdIn(KeyValueStore* prefs);

// A verification e-mail was not sent: the local cooldown runs (serverRateLimited false) or the
// backend refused it for its rate limit (true, and the cooldown starts).
class ResendCooldownException : public std::runtime_error {
 public:
  ResendCooldownException(int secondsRemaining, bool serverRateLimited);
  int secondsRemaining() const { return secondsRemaining_; }
  bool serverRateLimited() const { return serverRateLimited_; }

 private:
  int secondsRemaining_;
  bool serverRateLimited_;
};

struct AuthServiceDeps {
  // None: no backend configured; the service then gives the local guest.
  AuthClient* client = nullptr;
  // Reads the "profiles" table; none skips the display-name lookup.
  BackendClient* rest = nullptr;
  // The preferences; none keeps the pending address and the local guest id in memory only.
  KeyValueStore* prefs = nullptr;
  // Protected storage of the set-aside guest token; none: nothing is set aside.
  SecretStore* secrets = nullptr;
  // None: both process-wide crash reporters (the mobile one, then the Windows one).
  CrashUserSetter crashUser;
  // For the resend cooldown of the e-mail operations; none: the system's.
  const Clock* clock = nullptr;
  TimerSource* timers = nullptr;
  // None: the user's partition under the documents folder's project root.
  PartitionWipe wipePartition;
};

class AuthService : public ChangeNotifier {
 public:
  // The process-wide service, created at first use without a backend.
  static AuthService& instance();
  // Replaces the process-wide service with one over these collaborators; the application start
  // calls it once, before anybody holds the instance and before init().
  static AuthService& configureInstance(AuthServiceDeps deps);
  // Test-only: a fresh process-wide service without a backend (references held before go stale).
  static void resetInstanceForTests();

  explicit AuthService(AuthServiceDeps deps = {});
  ~AuthService() override;

  // ---- State the shell and the screens read (virtual so that tests of them can fake it)
  // The auth client's current session; with no backend a local session without tokens.
  virtual std::optional<AuthSession> currentSession() const;
  virtual std::optional<AuthUser> currentUser() const;
  // A current user who is a guest.
  bool isAnonymous() const;
  // A current user with an e-mail confirmation time.
  bool isEmailVerified() const;

  virtual std::optional<QString> displayName() const { return displayName_; }
  virtual std::optional<QString> pendingVerificationEmail() const {
    return pendingVerificationEmail_;
  }
  // A password-recovery link was completed and no new password has been set since.
  virtual bool isPasswordRecovery() const { return isPasswordRecovery_; }
  // While these run, a missing user is part of the operation, not an expired session.
  virtual bool isSigningOutToGuest() const { return isSigningOutToGuest_; }
  virtual bool isDeletingAccount() const { return isDeletingAccount_; }
  // True when a backend is configured (false: the local guest).
  virtual bool hasBackend() const { return deps_.client != nullptr; }

  // ---- Sessions
  // Called once right after the auth client was initialised: follows its auth-state events for
  // the life of the service and restores a pending verification address. Part of it finishes
  // later.
  virtual void init();
  // Completes when a live session exists or the guest creation failed; never fails.
  virtual QCoro::Task<void> ensureAnonymousSession();
  // Completes with a guest session in place: the earlier guest when its set-aside token still
  // works, else a new one. Fails when the backend cannot be reached (the token is kept then) or
  // a new guest cannot be made.
  virtual QCoro::Task<void> returnToGuestOrMint();
  // The auth client renews its session now; every failure reaches the caller.
  virtual QCoro::Task<AuthResponse> refreshSession();
  // Exchanges an authentication link for a session; fails when the exchange failed and the
  // client holds no session that came from this link.
  virtual QCoro::Task<void> completeSessionFromUrl(QUrl link);
  // Signs this device's session out and clears the local account state; backend failures reach
  // the caller.
  virtual QCoro::Task<void> signOut();
  // Signs a non-guest user out and ends in a guest session; any step's failure reaches the
  // caller. Does nothing for a guest.
  virtual QCoro::Task<void> signOutToGuest();

  // The metadata's "display_name" when it is a text, else the part of the e-mail before its
  // first "@", else none.
  static std::optional<QString> resolveDisplayName(const AuthUser& user);

  // ---- E-mail accounts (auth_service_email.cpp). Without a backend the operations that need
  // one fail with an AuthError, or give their failure message.
  // A guest's session is set aside first (kept when the sign-in fails), so a later sign-out can
  // return to it. The backend's authentication error reaches the caller unchanged.
  virtual QCoro::Task<AuthResponse> signInWithEmail(QString email, QString password);
  // Records the address as waiting for verification before asking; the cooldown starts only on
  // success. The metadata holds "display_name" only when a name is given.
  virtual QCoro::Task<AuthResponse> signUpWithEmail(QString email, QString password,
                                                    std::optional<QString> displayName);
  // A guest keeps its id: its user gets the address, the password and the name, and stays a
  // guest until the address is confirmed; the answer holds the updated user and no session.
  // Anybody else signs up.
  virtual QCoro::Task<AuthResponse> upgradeAnonymousAccount(QString email, QString password,
                                                            std::optional<QString> displayName);
  // Records the address as waiting for verification, without a notification.
  virtual void markPendingVerification(QString email);
  // Whether the backend knows an account of that address still waiting for its verification;
  // false on every failure.
  virtual QCoro::Task<bool> emailPendingVerification(QString email);
  // Forgets a recorded address (notifying) once a guest upgrade has been confirmed.
  virtual QCoro::Task<void> clearPendingVerification();
  // Forgets the address, recorded or not, and notifies: a guest backed out of the upgrade.
  virtual QCoro::Task<void> cancelPendingUpgrade();
  // Sends the sign-up confirmation again; ResendCooldownException during the cooldown or when
  // the backend's rate limit hits; other errors reach the caller.
  virtual QCoro::Task<void> resendVerificationEmail(QString email);
  // Whole seconds left of the resend cooldown (0 to 60); notifies every second while it runs.
  virtual int resendCooldownSecs() const;
  bool inResendCooldown() const { return resendCooldownSecs() > 0; }
  // Asks for a password-recovery e-mail whose link leads back into the application.
  virtual QCoro::Task<void> sendPasswordReset(QString email);
  // These give none on success, else the message to show; they never throw for backend failures.
  // Ends the password recovery on success; a network failure is retried once at once.
  virtual QCoro::Task<std::optional<QString>> updatePassword(QString password);
  // The metadata first, then the "profiles" row; an empty name stores null.
  virtual QCoro::Task<std::optional<QString>> updateDisplayName(QString name);
  // Deletes the account on the server, then cleans up locally (partition, crash reports,
  // sign-out, a guest session); a failing clean-up step is logged and skipped.
  virtual QCoro::Task<std::optional<QString>> deleteAccount();

 protected:
  // What the e-mail operations share with the session operations.
  const AuthServiceDeps& deps() const { return deps_; }
  // Clears the name, the pending address and the recovery flag, the crash reports' user and the
  // stored pending address; never notifies.
  QCoro::Task<void> clearLocalAuthState();
  QCoro::Task<void> setCrashUser(std::optional<QString> id);

  std::optional<QString> displayName_;
  std::optional<QString> pendingVerificationEmail_;
  bool isPasswordRecovery_ = false;
  bool isSigningOutToGuest_ = false;
  bool isDeletingAccount_ = false;

 private:
  struct GuestCreation;

  void onAuthState(AuthState state);
  QCoro::Task<void> handleAuthState(AuthState state);
  void restorePendingEmail();
  QCoro::Task<bool> restoredSessionIsDead();
  QCoro::Task<void> establishGuestSingleFlight(std::function<QCoro::Task<void>()> create);
  QCoro::Task<void> doReturnToGuestOrMint();
  QCoro::Task<void> mintGuest();
  // Gives back the guest whose token was set aside; true when one was there and it worked,
  // false when there was none or the server refused it (then dropped); a network failure puts
  // the token back and reaches the caller.
  QCoro::Task<bool> restoreStashedGuest();
  QCoro::Task<void> fetchDisplayName(QString userId);
  QCoro::Task<void> fetchDisplayNameAndNotify(QString userId);
  QCoro::Task<void> removePendingPreference();

  // E-mail accounts.
  AuthClient& requireClient() const;
  QCoro::Task<void> stashGuestIfAnonymous();
  void recordPendingEmail(const QString& email);
  void startResendCooldown();
  static bool isRetryableAuthError(const std::exception& error);
  QCoro::Task<void> cleanUpDeletedAccount(QString userId);
  QCoro::Task<void> closeCrashReports();
  QCoro::Task<void> wipePartition(QString userId);

  AuthServiceDeps deps_;
  std::shared_ptr<GuestCreation> guestCreation_;
  Subscription authEvents_;
  std::optional<QString> localGuestId_;
  // Counts signed-in and password-recovery events: a link's exchange watches for one.
  std::uint64_t signInEvents_ = 0;
  // The resend cooldown: its end on the clock (ms) and its one-second ticker.
  std::optional<std::int64_t> resendCooldownEndMs_;
  TimerHandle resendTimer_;
  // Lets work that outlives the service (a running coroutine) see that it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korvane
