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

#include "core/notifier.h"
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
  bool hasBackend() const { return deps_.client != nullptr; }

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
  QString localGuestId();

  AuthServiceDeps deps_;
  std::shared_ptr<GuestCreation> guestCreation_;
  Subscription authEvents_;
  std::optional<QString> localGuestId_;
  // Counts signed-in and password-recovery events: a link's exchange watches for one.
  std::uint64_t signInEvents_ = 0;
  // Lets work that outlives the service (a running coroutine) see that it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korvane
